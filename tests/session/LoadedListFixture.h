#pragma once

#include "support/SessionTestEnvironment.h"
#include "model/FormatToken.h"
#include "model/RenameAction.h"
#include "session/RenamePreviewViewModel.h"
#include "support/ControllerTestAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

inline RenameAction prefixAction(const QString &prefix)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::addPrefix);
    action.format = {FormatToken::literal(prefix)};
    return action;
}

inline RenameAction customFormat(const Format &format)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::customFormat);
    action.format = format;
    return action;
}

// A replacement that names one file in ten of numberedNames ("f00007.txt", "f00017.txt",
// …) "party_00007.txt" and leaves the rest as they are: a search for "party" matches the
// new names only.
inline RenameAction partyAction()
{
    RenameAction replace = RenameAction::makeAction(RenameActionType::replace);
    replace.find = QStringLiteral("^f(\\d{4}7)");
    replace.replace = QStringLiteral("party_$1");
    replace.isRegEx = true;
    return replace;
}

// Empty files in `folder` (created when missing): "f00000.txt" ... or the given names.
inline void makeFiles(const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    for (const QString &name : names) {
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

inline QStringList numberedNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
    return names;
}

// A controller on a manual clock and task runner with one selected renamer, and a real
// temporary folder to add files from.
struct LoadedList
{
    SessionTestEnvironment t;
    QTemporaryDir dir;
    std::unique_ptr<RenamePreviewViewModel> model;

    explicit LoadedList(const QList<RenameAction> &actions = {prefixAction("x_")})
    {
        model = std::make_unique<RenamePreviewViewModel>(QList<RenameSequence>{{"r", "r", actions}}, t.env());
    }

    QString path(const QString &sub = {}) const { return sub.isEmpty() ? dir.path() : dir.path() + u'/' + sub; }
    void add(const QString &folder) { model->addFiles({QUrl::fromLocalFile(folder)}); }
    qsizetype lastJob() const { return t.runner->jobCount() - 1; }

    // Adds the folder and runs the scan and every name computation that follows.
    void load(const QString &folder)
    {
        add(folder);
        t.runner->runAll();
    }

    qsizetype knownNames() const
    {
        return std::count_if(model->rows().cbegin(), model->rows().cend(),
                             [](const RenameRow &row) { return !row.isNamePending; });
    }
};
