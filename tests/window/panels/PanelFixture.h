#pragma once

#include "session/LoadedListFixture.h"
#include "window/FileIntake.h"
#include "window/MenuBridge.h"
#include "window/RenamerView.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A controller whose preferences live in a file of a real temporary folder (so that what
// it stores can be read back), on a manual clock and task runner, and a main window view
// of its own on it. The panels and sheets open on that view.
struct PanelFixture
{
    SessionTestEnvironment t;
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> store;
    std::unique_ptr<RenamePreviewViewModel> model;
    FileIntake intake;
    MenuBridge bridge;
    std::unique_ptr<RenamerView> view;

    explicit PanelFixture(const QList<RenameSequence> &renamers = {{"r", "r", {prefixAction("x_")}}})
    {
        store = std::make_shared<PreferencesStore>(preferencesPath());
        model = std::make_unique<RenamePreviewViewModel>(renamers, store, t.env());
    }

    QString path(const QString &sub = {}) const { return sub.isEmpty() ? dir.path() : dir.path() + u'/' + sub; }
    QString preferencesPath() const { return dir.path() + QStringLiteral("/preferences.plist"); }

    RenamerView &open()
    {
        RenamerViewParts parts = RenamerViewParts::standard();
        parts.fileIntake = &intake;
        parts.menuBridge = &bridge;
        view = std::make_unique<RenamerView>(*model, std::move(parts));
        view->resize(1020, 560);
        view->show();
        if (!QTest::qWaitForWindowActive(view.get()))
            qWarning("the view was not shown");
        return *view;
    }

    // Every background job, the controller's and the window's, run to its end.
    void settle() { t.runner->runAll(); }

    // The alerts open on the view, newest last.
    QList<QMessageBox *> alerts() const
    {
        QList<QMessageBox *> shown;
        for (QMessageBox *box : view->findChildren<QMessageBox *>()) {
            if (box->isVisible())
                shown.append(box);
        }
        return shown;
    }
};

// A named pipe: reading it waits for a writer that never comes.
inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A file whose name is given as bytes (which need not be UTF-8).
inline bool makeFileWithBytes(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Saves a picture of a window of its own (a dialog) when QV_SCREENSHOT_DIR names a folder.
inline void saveDialogScreenshot(QWidget *dialog, const QString &name)
{
    const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (folder.isEmpty() || !dialog)
        return;
    QDir().mkpath(folder);
    QApplication::processEvents();
    dialog->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}
