#pragma once
#include <QString>
namespace PreviewPaneSettings { inline const QString kShowPreviewPaneKey = QStringLiteral("ShowPreviewPane"); }
