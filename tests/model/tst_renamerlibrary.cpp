#include "model/RenamerLibrary.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// A library written as the sidebar shows it: top-level renamers and folders "F[a b]". A
// renamer is its identity, "~name" when its name is not the identity, and "#n" for the
// version of its actions (1 when absent); a folder is its identity, "~name" likewise, and
// its renamers in brackets. The renamers' stored order is the order they are written in.
RenamerLibrary library(const QString &text)
{
    static const QRegularExpression entry(QStringLiteral(R"((\w+)(?:~(\w+))?(?:#(\d+))?(\[)?|(\]))"));
    RenamerLibrary result;
    std::optional<RenamerLayoutNode> folder;
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(5).isEmpty()) {
            result.layout.append(*folder);
            folder.reset();
            continue;
        }
        const QString id = m.captured(1);
        const QString name = m.captured(2).isEmpty() ? id : m.captured(2);
        if (!m.captured(4).isEmpty()) {
            folder = RenamerLayoutNode::folder(id, name, {});
            continue;
        }
        RenameAction action = RenameAction::makeAction(RenameActionType::replace);
        action.find = m.captured(3).isEmpty() ? QStringLiteral("1") : m.captured(3);
        result.renamers.append({name, id, {action}});
        if (folder)
            folder->renamerIDs.append(id);
        else
            result.layout.append(RenamerLayoutNode::renamer(id));
    }
    return result;
}

QString renamerText(const RenamerLibrary &lib, const QString &id)
{
    for (const RenameSequence &r : lib.renamers) {
        if (r.uuid != id)
            continue;
        QString text = id;
        if (r.name != id)
            text += u'~' + r.name;
        const QString version = r.actions.value(0).find.value_or(QString());
        if (version != QLatin1String("1"))
            text += u'#' + version;
        return text;
    }
    return u'?' + id;
}

QString text(const RenamerLibrary &lib)
{
    QStringList parts;
    for (const RenamerLayoutNode &node : lib.layout) {
        if (node.isRenamer()) {
            parts.append(renamerText(lib, node.id));
            continue;
        }
        QStringList inside;
        for (const QString &id : node.renamerIDs)
            inside.append(renamerText(lib, id));
        parts.append(node.id + (node.name != node.id ? u'~' + node.name : QString()) + u'[' + inside.join(u' ') + u']');
    }
    return parts.join(u' ');
}

} // namespace

class TestRenamerLibrary : public QObject
{
    Q_OBJECT

private slots:
    // What this window changed since the file last held its library (base to mine) is laid
    // over what the file holds now (theirs, changed by another window meanwhile).
    void overlay_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing changed") << "a b" << "a b" << "a b" << "a b";
        QTest::newRow("added there") << "a b" << "a b" << "a b c" << "a b c";
        QTest::newRow("added here") << "a b" << "a b c" << "a b" << "a b c";
        QTest::newRow("added on both sides: this save's last") << "a b" << "a b c" << "a b d" << "a b d c";
        QTest::newRow("deleted there") << "a b" << "a b" << "a" << "a";
        QTest::newRow("deleted here") << "a b" << "a" << "a b" << "a";
        QTest::newRow("changed there") << "a b" << "a b" << "a b#2" << "a b#2";
        QTest::newRow("changed here") << "a b" << "a b#2" << "a b" << "a b#2";
        QTest::newRow("renamed here, actions changed there") << "a b" << "a~x b" << "a#2 b" << "a~x#2 b";
        QTest::newRow("actions changed on both sides: this save wins") << "a" << "a#2" << "a#3" << "a#2";
        QTest::newRow("changed here, deleted there: kept") << "a b" << "a#2 b" << "b" << "a#2 b";
        QTest::newRow("deleted here, changed there: gone") << "a b" << "b" << "a#2 b" << "b";
        QTest::newRow("moved there") << "a b c" << "a b c" << "c a b" << "c a b";
        QTest::newRow("moved here") << "a b c" << "c a b" << "a b c" << "c a b";
        QTest::newRow("moved here, added there") << "a b c" << "c a b" << "a b c d" << "c a b d";
        QTest::newRow("moved on both sides: this save wins") << "a b c" << "b a c" << "a c b" << "b a c";
        QTest::newRow("folder made there") << "a b" << "a b" << "a F[b]" << "a F[b]";
        QTest::newRow("folder made here, renamer added there") << "a b" << "F[a] b" << "a b c" << "F[a] b c";
        QTest::newRow("folder renamed there, renamer moved into it here")
            << "F[a] b" << "F[a b]" << "F~G[a] b" << "F~G[a b]";
        QTest::newRow("folder renamed on both sides: this save wins") << "F[a]" << "F~H[a]" << "F~G[a]" << "F~H[a]";
        QTest::newRow("order inside a folder changed there") << "F[a b]" << "F[a b]" << "F[b a]" << "F[b a]";
        QTest::newRow("folder deleted there") << "F[a] b" << "F[a] b" << "a b" << "a b";
        QTest::newRow("folder deleted here, renamer put into it there")
            << "F[a] b" << "a b" << "F[a c] b" << "a b c";
        QTest::newRow("folder renamed here, deleted there: kept") << "F[a] b" << "F~G[a] b" << "a b" << "a F~G[] b";
        QTest::newRow("folder moved here, renamer added to another there")
            << "F[a] G[b]" << "G[b] F[a]" << "F[a] G[b c]" << "G[b c] F[a]";
        QTest::newRow("one renamer moved into two folders: this save wins")
            << "a F[] G[]" << "F[a] G[]" << "F[] G[a]" << "F[a] G[]";
    }

    void overlay()
    {
        QFETCH(QString, base);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(QString, expected);
        const RenamerLibrary my = library(mine);
        RenamerLibraryChanges changes;
        changes.record(library(base), my, 1);
        const RenamerLibrary result = overlaid(library(theirs), my, changes);
        QCOMPARE(text(result), expected);
        // Laid over the file that holds the base, the changes give back this window's library.
        QCOMPARE(text(overlaid(library(base), my, changes)), text(my));
    }

    // The renamers that come out equal are this window's own values: the action cards bound
    // to their in-memory identities keep working.
    void unchangedRenamersStayTheSameValues()
    {
        const RenamerLibrary mine = library(QStringLiteral("a b"));
        RenamerLibraryChanges none;
        const RenamerLibrary result = overlaid(library(QStringLiteral("a b#2 c")), mine, none);
        QCOMPARE(text(result), QStringLiteral("a b#2 c"));
        QCOMPARE(result.renamers[0].actions[0].id, mine.renamers[0].actions[0].id);
        QVERIFY(result.renamers[1].actions[0].id != mine.renamers[1].actions[0].id);
    }

    // A file without the sidebar's tree (the first start, or an older version's file) shows
    // its renamers in their stored order: the sidebar showing them so is no move of them,
    // and a renamer the other window adds comes after them.
    void aTreeTheFileLacksIsNoChange()
    {
        RenamerLibrary base = library(QStringLiteral("a b"));
        base.layout.clear();
        const RenamerLibrary mine = library(QStringLiteral("a b"));
        RenamerLibraryChanges changes;
        QVERIFY(!changes.record(base, mine, 1));
        QCOMPARE(text(overlaid(library(QStringLiteral("a b c")), mine, changes)), QStringLiteral("a b c"));
    }

    // Once a write holds a change, a later change in the other window wins over it; a
    // change made after that write still wins.
    void writtenChangesAreLetGo()
    {
        const RenamerLibrary base = library(QStringLiteral("a b"));
        const RenamerLibrary first = library(QStringLiteral("a#2 b"));
        const RenamerLibrary second = library(QStringLiteral("a#2 b~x"));
        RenamerLibraryChanges changes;
        changes.record(base, first, 1);
        changes.record(first, second, 2);
        changes.forgetUpTo(1);
        QCOMPARE(text(overlaid(library(QStringLiteral("a#3 b")), second, changes)), QStringLiteral("a#3 b~x"));
        changes.forgetUpTo(2);
        QVERIFY(changes.isEmpty());
        QVERIFY(!changes.record(second, second, 3));
    }
};

QTEST_GUILESS_MAIN(TestRenamerLibrary)
#include "tst_renamerlibrary.moc"
