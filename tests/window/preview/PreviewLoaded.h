#pragma once

#include "platform/NativePath.h"
#include "window/preview/FilePreviewWidget.h"

#include <QFile>
#include <QSignalSpy>

// Shows the file in the preview and waits until it has loaded; what it then shows, or
// loading when it never finished.
inline FilePreviewWidget::Shown previewOf(FilePreviewWidget &widget, const QString &path)
{
    QSignalSpy loaded(&widget, &FilePreviewWidget::loaded);
    widget.setUrl(NativePath::toUrl(QFile::encodeName(path)));
    if (!loaded.wait(20000))
        return FilePreviewWidget::Shown::loading;
    return widget.shown();
}
