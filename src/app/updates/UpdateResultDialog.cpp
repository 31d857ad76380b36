/*
 * Shows the state of an update check in one dialog that is reused from "checking" to the final
 * result. The constructor builds all the widgets and connects the buttons once; showResult() then
 * sets texts, icon, visibility and the default button for the result it is given. That result is
 * kept in m_result, which the button handlers consult when clicked. The dialog starts and stops no
 * check itself: a cancel or a change of the checkbox goes out as a signal.
 */
#include "UpdateResultDialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// CustomizeWindowHint turns off the default window decorations, so those wanted, the title and the
// close button, are named.
UpdateResultDialog::UpdateResultDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Software Update"));
    // Closing hides the dialog and keeps its widgets, so showResult() can be called on it again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(14);

    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    m_icon = new QLabel;
    m_icon->setFixedSize(48, 48);
    top->addWidget(m_icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_message = new QLabel;
    // The version and a failure's reason come from the server: shown as they stand, never
    // as markup (a feed could otherwise put links and pictures here).
    m_message->setTextFormat(Qt::PlainText);
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(m_message);
    m_detail = new QLabel;
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    QPalette secondary = m_detail->palette();
    QColor colour = secondary.color(QPalette::WindowText);
    colour.setAlpha(150);
    secondary.setColor(QPalette::WindowText, colour);
    m_detail->setPalette(secondary);
    texts->addWidget(m_detail);
    // A bar that moves while the server is asked: the check is under way.
    m_progress = new QProgressBar;
    // Equal minimum and maximum put the bar in its busy state, which needs no known amount of
    // work.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Checking for updates"));
    texts->addWidget(m_progress);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    m_automatic = new QCheckBox(QStringLiteral("Check for updates automatically once a day"));
    connect(m_automatic, &QCheckBox::toggled, this, &UpdateResultDialog::automaticChecksToggled);
    layout->addWidget(m_automatic);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_openPage = new QPushButton(QStringLiteral("Open Download Page"));
    // Reads m_result at the time of the click, so one connection serves every later result.
    connect(m_openPage, &QPushButton::clicked, this, [this] {
        if (!m_result.link.isEmpty())
            QDesktopServices::openUrl(m_result.link);
        close();
    });
    buttons->addWidget(m_openPage);
    m_close = new QPushButton(QStringLiteral("OK"));
    connect(m_close, &QPushButton::clicked, this, [this] {
        // The same button reads Cancel, Not Now or OK; the stored kind, not the label, decides
        // whether a running check is to be cancelled.
        if (m_result.kind == UpdateCheckResult::Kind::checking)
            emit cancelRequested();
        close();
    });
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    setFixedWidth(440);
}

void UpdateResultDialog::showResult(const UpdateCheckResult &result, bool automaticChecks, bool feedConfigured)
{
    // Stored before the dialog is shown, because the button handlers depend on it.
    m_result = result;
    m_message->setText(result.message());
    m_detail->setText(result.detail());
    m_detail->setVisible(!m_detail->text().isEmpty());

    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    if (result.kind == UpdateCheckResult::Kind::failed)
        icon = QStyle::SP_MessageBoxWarning;
    m_icon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(QSize(48, 48), devicePixelRatioF()));

    {
        // Setting the box from the stored preference would otherwise emit toggled, and the change
        // would be announced as if the user had made it.
        const QSignalBlocker quiet(m_automatic);
        m_automatic->setChecked(automaticChecks);
    }
    m_automatic->setVisible(feedConfigured);

    const bool checking = result.kind == UpdateCheckResult::Kind::checking;
    m_progress->setVisible(checking);

    // An update without an accepted link offers no page, so its close button reads OK and becomes
    // the default.
    const bool offersPage = result.kind == UpdateCheckResult::Kind::updateAvailable && !result.link.isEmpty();
    m_openPage->setVisible(offersPage);
    m_close->setText(checking ? QStringLiteral("Cancel") : offersPage ? QStringLiteral("Not Now") : QStringLiteral("OK"));
    (offersPage ? m_openPage : m_close)->setDefault(true);
    (offersPage ? m_close : m_openPage)->setDefault(false);

    // Removes a minimum height left from before, so adjustSize() can shrink the window when a
    // short text follows a long one.
    setMinimumHeight(0);
    adjustSize();
    show();
    // If the dialog is already open, show() changes nothing, so it is brought to the front and
    // given focus separately.
    raise();
    activateWindow();
}
