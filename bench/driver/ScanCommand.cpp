// `quorvantile-bench scan DIR`: scans DIR with the default scan options (subfolders
// searched, files only) and prints "records N in T s".
#include "Subcommand.h"

#include "engine/FileScanner.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

namespace {

int runScan(const QStringList &arguments)
{
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: quorvantile-bench scan DIR\n");
        return 2;
    }
    const QFileInfo folder(arguments.first());
    if (!folder.isDir()) {
        std::fprintf(stderr, "not a folder: %s\n", qPrintable(arguments.first()));
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    const QList<FileItem> items = FileScanner::scan({QUrl::fromLocalFile(folder.absoluteFilePath())});
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("records %lld in %.3f s\n", static_cast<long long>(items.size()), seconds);
    return 0;
}

const Subcommand scan{"scan", "DIR", &runScan};

} // namespace
