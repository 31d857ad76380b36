#pragma once

#include <QStringList>

// The subcommands of quorvantile-bench. Each lives in its own file and registers itself:
//
//   static const Subcommand batch{"batch", "FILE [--undo]", &runBatch};
//
// `run` gets the arguments after the subcommand's name and returns the exit status: 0 when
// the run completed (failures of single files are results), 2 on unusable input.
struct Subcommand
{
    using Run = int (*)(const QStringList &arguments);
    Subcommand(const char *name, const char *usage, Run run);

    const char *name;
    const char *usage;
    Run run;

    static const QList<const Subcommand *> &all();
};
