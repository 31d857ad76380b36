// Headless driver for measurements: `quorvantile-bench COMMAND ARGS...`.
#include "ScanCommand.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (command == QLatin1String("scan"))
        return runScanCommand(arguments);
    std::fprintf(stderr, "usage: quorvantile-bench scan DIR\n");
    return 2;
}
