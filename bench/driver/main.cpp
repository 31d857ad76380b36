// quorvantile-bench: runs the real engine on real folders, for benchmarks and scripts.
#include "Subcommand.h"

#include "platform/MemoryPages.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstring>

namespace {

QList<const Subcommand *> &registry()
{
    static QList<const Subcommand *> subcommands;
    return subcommands;
}

int usage()
{
    QTextStream err(stderr);
    err << "usage:\n";
    for (const Subcommand *s : Subcommand::all())
        err << "  quorvantile-bench " << s->name << ' ' << s->usage << '\n';
    return 2;
}

} // namespace

Subcommand::Subcommand(const char *name, const char *usage, Run run)
    : name(name)
    , usage(usage)
    , run(run)
{
    registry().append(this);
}

const QList<const Subcommand *> &Subcommand::all()
{
    return registry();
}

int main(int argc, char **argv)
{
    // As the application does: the heap in large pages, so figures are what it pays.
    MemoryPages::preferLargePagesForHeap();
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return usage();
    const QString name = arguments.takeFirst();
    for (const Subcommand *s : Subcommand::all()) {
        if (name == QLatin1String(s->name))
            return s->run(arguments);
    }
    return usage();
}
