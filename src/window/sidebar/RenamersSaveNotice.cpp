/*
 * Shows or hides a tinted notice that follows the model's save error. The constructor builds the
 * fixed parts, and refresh, run once at the start and then on each change of the error, fills in
 * the detail text, decides on the button and sets the visibility. The button just asks the model
 * to save again; the notice changes when the model reports back through the signal.
 */
#include "window/sidebar/RenamersSaveNotice.h"

#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

RenamersSaveNotice::RenamersSaveNotice(RenamePreviewViewModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("renamersSaveNotice"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);

    auto *headline = new QHBoxLayout;
    headline->setSpacing(6);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle.fill"), Colors::named(Colors::Named::orange))
                          .pixmap(14, 14));
    headline->addWidget(symbol, 0, Qt::AlignTop);
    auto *title = new QLabel(QStringLiteral("Renamers not saved"), this);
    title->setObjectName(QStringLiteral("renamersSaveTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true); // a narrow sidebar takes it on two lines
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    headline->addWidget(title, 1);
    column->addLayout(headline);

    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("renamersSaveDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    TextStyles::apply(m_detail, TextStyle::caption);
    Colors::useSecondaryText(m_detail);
    column->addWidget(m_detail);

    m_tryAgain = new QPushButton(QStringLiteral("Try Again"), this);
    m_tryAgain->setObjectName(QStringLiteral("renamersSaveTryAgain"));
    TextStyles::apply(m_tryAgain, TextStyle::callout);
    column->addWidget(m_tryAgain, 0, Qt::AlignLeft);
    connect(m_tryAgain, &QPushButton::clicked, this, [this] { m_model.retrySavingRenamers(); });

    connect(&model, &RenamePreviewViewModel::renamersSaveErrorChanged, this, &RenamersSaveNotice::refresh);
    // Takes over an error that was there before the signal was connected, and hides the notice if
    // there is none.
    refresh();
}

void RenamersSaveNotice::refresh()
{
    // With no error the old texts stay in the labels, which does no harm as the notice is hidden.
    const std::optional<QString> &error = m_model.renamersSaveError();
    if (error) {
        // Waiting for another process that holds the preferences, the store tries again by
        // itself: there is nothing for the user to try.
        const bool waits = m_model.renamersSaveWaitsForLock();
        // Each sentence starts with a space because it is appended to the error: "Disk full."
        // would become "Disk full. Your changes …". Waiting has two cases, told apart by comparing
        // the error with the store's own text for a file that keeps changing.
        QString consequence;
        if (!waits)
            consequence = QStringLiteral(" Quorvantile tries again with your next change.");
        else if (*error == PreferencesStore::fileKeepsChangingError())
            consequence = QStringLiteral(" Your changes will be saved once it stops.");
        else
            consequence = QStringLiteral(" Your changes will be saved when it lets go.");
        m_detail->setText(*error + consequence);
        m_tryAgain->setVisible(!waits);
        setAccessibleName(QStringLiteral("Renamers not saved"));
        setAccessibleDescription(m_detail->text());
    }
    // Once hidden, the notice takes no room in the sidebar's column.
    setVisible(error.has_value());
}

void RenamersSaveNotice::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // A light tint over the background; the labels and the button are child widgets and are
    // painted after it, so their colours are not dimmed.
    painter.fillRect(rect(), Colors::withOpacity(Colors::named(Colors::Named::orange), 0.12));
    QColor line = palette().color(QPalette::WindowText);
    // Taken from the text colour at low opacity, so that the line shows on light and dark palettes
    // alike.
    line.setAlphaF(0.15f);
    painter.setPen(line);
    painter.drawLine(0, 0, width(), 0);
}
