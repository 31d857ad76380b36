#include "WindowScene.h"

#include "ai/sheet/AIAssistPresenter.h"
#include "editor/RenamerInspectorView.h"
#include "platform/PreferencesStore.h"
#include "window/AlertText.h"
#include "window/FileIntake.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Asks before an action is deleted, with a "Don't ask again" box whose choice is kept
// under `key`. Stands in for the window's shared deletion confirmation until it is there.
bool confirmDeletion(const QString &message, const QString &informativeText, const QString &key,
                     const std::shared_ptr<PreferencesStore> &store)
{
    if (store && store->value(key).toBool())
        return true;
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), QString(), QMessageBox::NoButton,
                    QApplication::activeWindow());
    AlertText::setText(&box, message);
    AlertText::setInformativeText(&box, informativeText);
    QPushButton *remove = box.addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(remove);
    auto *dontAsk = new QCheckBox(QStringLiteral("Don't ask again"), &box);
    box.setCheckBox(dontAsk);
    box.exec();
    if (box.clickedButton() != remove)
        return false;
    if (dontAsk->isChecked() && store)
        store->setValue(key, true);
    return true;
}

} // namespace

RenamerViewParts applicationWindowParts()
{
    RenamerViewParts parts = RenamerViewParts::standard();
    parts.inspector = RenamerInspectorView::column(confirmDeletion);
    parts.aiAssist = AIAssistPresenter::makeSheet;
    return parts;
}

WindowScene::WindowScene(RenamePreviewViewModel &model, QuitGuard &quitGuard, bool testHost, RenamerViewParts parts,
                         QObject *parent)
    : QObject(parent), m_model(model), m_quitGuard(quitGuard), m_testHost(testHost)
{
    m_window = testHost ? new MainWindow(quitGuard) : new MainWindow(model, quitGuard, std::move(parts));
    FileIntake::shared().setOpenWindow([this] { open(); });
}

WindowScene::~WindowScene()
{
    delete m_window;
}

void WindowScene::open()
{
    if (!m_window)
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Under a test host the quit guard never learns of the controller.
    if (!m_testHost)
        m_quitGuard.setModel(&m_model);
}
