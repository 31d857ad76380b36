#include "ScanCommand.h"

#include "engine/FileScanner.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

int runScanCommand(const QStringList &arguments)
{
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: quorvantile-bench scan DIR\n");
        return 2;
    }
    const QFileInfo folder(arguments.first());
    if (!folder.isDir()) {
        std::fprintf(stderr, "not a folder: %s\n", qPrintable(arguments.first()));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const QList<FileItem> items = FileScanner::scan({QUrl::fromLocalFile(folder.absoluteFilePath())});
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("records %lld in %.3f s\n", static_cast<long long>(items.size()), seconds);
    return 0;
}
