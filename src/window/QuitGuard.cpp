#include "window/QuitGuard.h"

#include "platform/AppIdentity.h"
#include "session/RenamePreviewViewModel.h"
#include "window/style/AlertText.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

QuitGuard::QuitGuard(std::function<void()> quit, QObject *parent) : QObject(parent), m_quit(std::move(quit))
{
    m_quitAction = new QAction(QStringLiteral("&Quit"), this);
    // Ctrl+Q on every desktop (some platform themes define no standard Quit key).
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setShortcutContext(Qt::ApplicationShortcut);
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_quitAction, &QAction::triggered, this, &QuitGuard::requestQuit);
}

QuitGuard::~QuitGuard()
{
    delete m_box;
}

void QuitGuard::setModel(RenamePreviewViewModel *model)
{
    m_model = model;
}

void QuitGuard::setWindow(QWidget *window)
{
    m_window = window;
}

bool QuitGuard::wouldWait() const
{
    return m_model && m_model->isMovingFiles();
}

void QuitGuard::requestQuit()
{
    if (m_decided) {
        m_quit();
        return;
    }
    if (m_box) {
        m_box->raise();
        m_box->activateWindow();
        return;
    }
    if (m_waiting || m_saving)
        return;
    if (!m_model || !m_model->isMovingFiles()) {
        decideUnlessUnsaved();
        return;
    }

    QMessageBox *box = makeBox(QStringLiteral("Quorvantile is still renaming files"),
                               QStringLiteral("Quitting now would stop it partway. Quorvantile can quit as soon as "
                                              "it finishes."));
    QPushButton *quitWhenDone = box->addButton(QStringLiteral("Quit When Done"), QMessageBox::AcceptRole);
    QPushButton *dontQuit = box->addButton(QStringLiteral("Don't Quit"), QMessageBox::RejectRole);
    box->setDefaultButton(quitWhenDone);
    box->setEscapeButton(dontQuit);
    connect(box, &QDialog::finished, this, [this, box, quitWhenDone] {
        m_box = nullptr;
        const bool quit = box->clickedButton() == quitWhenDone;
        answered(quit);
        emit boxAnswered(quit);
    });
    box->show();
}

void QuitGuard::requestQuitUnattended()
{
    if (m_decided) {
        m_quit();
        return;
    }
    if (m_saving) {
        // Nobody to ask: the quit goes ahead once the save under way ends.
        m_unattended = true;
        return;
    }
    if (m_box || m_waiting)
        return;
    if (!m_model || !m_model->isMovingFiles()) {
        decide();
        return;
    }
    m_unattended = true;
    waitForBatch();
}

void QuitGuard::answered(bool quitWhenDone)
{
    if (!quitWhenDone)
        return;
    if (m_model && m_model->isMovingFiles()) {
        waitForBatch();
        return;
    }
    // The batch ended while the box was up.
    if (lastBatchFailed())
        return;
    decideUnlessUnsaved();
}

void QuitGuard::waitForBatch()
{
    m_waiting = true;
    QPointer<QuitGuard> self(this);
    m_model->whenFilesStopMoving([self] {
        // The waiting actions run before the batch's result is set: decide a turn later.
        if (self)
            QTimer::singleShot(0, self, &QuitGuard::batchEnded);
    });
}

void QuitGuard::batchEnded()
{
    m_waiting = false;
    if (m_model && m_model->isMovingFiles()) {
        // Another batch started in the same turn: wait for it too.
        waitForBatch();
        return;
    }
    if (m_unattended) {
        decide();
        return;
    }
    if (lastBatchFailed())
        return;
    decideUnlessUnsaved();
}

bool QuitGuard::lastBatchFailed() const
{
    if (!m_model || !m_model->lastResult())
        return false;
    const RenameResultSummary &result = *m_model->lastResult();
    return result.failed > 0 || result.undoFailures > 0;
}

QMessageBox *QuitGuard::makeBox(const QString &text, const QString &informativeText)
{
    auto *box = new QMessageBox(m_window);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(AppIdentity::displayName());
    AlertText::setText(box, text);
    AlertText::setInformativeText(box, informativeText);
    // Application-modal, like the system's quit alert, but without a nested event loop:
    // the batch's completion must still be able to run while the box is up.
    box->setWindowModality(Qt::ApplicationModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Ctrl+Q again while the box is up: the window's own shortcut is shut out by the box,
    // so the box answers it and comes forward.
    auto *again = new QShortcut(m_quitAction->shortcut(), box);
    connect(again, &QShortcut::activated, this, &QuitGuard::requestQuit);
    m_box = box;
    return box;
}

void QuitGuard::decideUnlessUnsaved()
{
    if (!m_model) {
        decide();
        return;
    }
    // The save may wait seconds for the disk or for another window that holds the
    // preferences: the answer may come later, and the window answers meanwhile.
    m_saving = true;
    QPointer<QuitGuard> self(this);
    m_model->saveRenamersBeforeQuit([self](const std::optional<QString> &unsaved) {
        if (self)
            self->savedBeforeQuit(unsaved);
    });
}

void QuitGuard::savedBeforeQuit(const std::optional<QString> &unsaved)
{
    m_saving = false;
    if (!unsaved || m_unattended) {
        decide();
        return;
    }
    QMessageBox *box = makeBox(QStringLiteral("Your renamers could not be saved"),
                               *unsaved + QStringLiteral(" If you quit now, the latest changes to your renamers are lost."));
    QPushButton *quitAnyway = box->addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
    QPushButton *dontQuit = box->addButton(QStringLiteral("Don't Quit"), QMessageBox::RejectRole);
    box->setDefaultButton(dontQuit);
    box->setEscapeButton(dontQuit);
    connect(box, &QDialog::finished, this, [this, box, quitAnyway] {
        m_box = nullptr;
        if (box->clickedButton() == quitAnyway)
            decide();
    });
    // Saved while the box is up (the process that held the preferences let go, room was
    // made): nothing is lost any more, and the quit asked for goes ahead.
    if (m_model) {
        connect(m_model, &RenamePreviewViewModel::renamersSaveErrorChanged, box, [this, box] {
            if (!m_model || m_model->renamersSaveError() || m_box != box)
                return;
            m_box = nullptr;
            box->disconnect(this);
            box->close();
            decideUnlessUnsaved();
        });
    }
    box->show();
}

void QuitGuard::decide()
{
    if (!m_decided) {
        m_decided = true;
        emit quitDecidedChanged();
    }
    m_quit();
}
