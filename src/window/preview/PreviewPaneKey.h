#pragma once

#include "platform/PreferenceNotifier.h"

#include <QString>

// The preference that shows or hides the preview pane: one key, kept by the notifier that
// the pane, the status bar's switch and the menu bar all observe.
namespace PreviewPaneSettings { inline const QString kShowPreviewPaneKey = PreferenceNotifier::showPreviewPaneKey; }
