// Renamers made from templates at work in the controller, on real folders: the templates
// that read a file's place in the list (its folder, its number, its twin of another type).
#include "RenameFixture.h"

#include "model/RenamerTemplate.h"

namespace {

const RenamerTemplate &templateWithID(const QString &id)
{
    for (const RenamerTemplate &t : RenamerTemplate::catalogue()) {
        if (t.id == id)
            return t;
    }
    qFatal("no template %s", qPrintable(id));
}

} // namespace

class TestTemplateRenamers : public QObject
{
    Q_OBJECT

private slots:
    void templatesNumberTheFilesOfAFolder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("renamed"); // the folder afterwards, as "path=content"

        QTest::newRow("client delivery") << "client-delivery" << QStringList{"Smith Wedding/DSCF0412.jpg"}
                                         << QStringList{"Smith Wedding/", "Smith Wedding/Smith Wedding 001.jpg=DSCF0412.jpg"};
        QTest::newRow("raw + jpeg pairs")
            << "raw-jpeg-pairs" << QStringList{"Trip/IMG_0001.CR3", "Trip/IMG_0001.JPG", "Trip/IMG_0002.JPG"}
            << QStringList{"Trip/", "Trip/Trip 001.cr3=IMG_0001.CR3", "Trip/Trip 001.jpg=IMG_0001.JPG",
                           "Trip/Trip 002.jpg=IMG_0002.JPG"};
    }

    void templatesNumberTheFilesOfAFolder()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, files);
        QFETCH(QStringList, renamed);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString &file : files) {
            const QString path = dir.path() + u'/' + file;
            QDir().mkpath(QFileInfo(path).path());
            QVERIFY(writeFile(path, file.section(u'/', -1).toUtf8()));
        }

        SessionTestEnvironment t;
        RenamePreviewViewModel model(QList<RenameSequence>{{"none", "none", {}}}, t.env());
        model.addRenamerFromTemplate(templateWithID(id));
        QCOMPARE(model.selectedRenamer()->name, templateWithID(id).name);
        model.addFiles({QUrl::fromLocalFile(dir.path())});
        t.runner->runAll();
        QVERIFY(!model.isPreviewIncomplete());

        model.rename();
        t.runner->runAll();
        QVERIFY(model.lastResult());
        QCOMPARE(model.lastResult()->renamed, int(files.size()));
        QCOMPARE(model.lastResult()->failed, 0);
        QCOMPARE(tree(dir.path()), renamed);
    }
};

QTEST_GUILESS_MAIN(TestTemplateRenamers)
#include "tst_templaterenamers.moc"
