/*
 * Dims the pane it covers and centres a card on it with a title, a progress bar, a line of detail
 * and a Cancel button. setStatus() turns a load status into those texts and the bar's state, using
 * title() and detail() for the wording. The card is positioned by hand, not by a layout, so a new
 * status, a resize and a show each end in placeCard(). While visible, the overlay takes mouse
 * presses, and it gives the card the focus when it appears.
 */
#include "window/LoadOverlay.h"

#include "window/Colors.h"
#include "window/TextStyles.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int cardWidth = 300;
constexpr int cardRadius = 14;
// Must fit inside the card's margins: 300 less 24 on each side leaves 252.
constexpr int barWidth = 220;

QString counted(qsizetype count, const QString &noun)
{
    // Only a count of exactly 1 is singular, so zero reads "0 files".
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// The card: a rounded panel in the window's colour.
class Card final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Only the rounded shape is filled, so the dim layer shows at the corners.
        shape.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
        painter.fillPath(shape, palette().color(QPalette::Window));
    }
};

} // namespace

QString LoadOverlay::title(const RenamePreviewViewModel::LoadStatus &status)
{
    return status.kind == RenamePreviewViewModel::LoadStatus::Kind::scanning ? QStringLiteral("Scanning\u2026")
                                                                             : QStringLiteral("Calculating names\u2026");
}

QString LoadOverlay::detail(const RenamePreviewViewModel::LoadStatus &status)
{
    if (status.kind == RenamePreviewViewModel::LoadStatus::Kind::scanning)
        return counted(status.count, QStringLiteral("item")) + QStringLiteral(" found");
    const std::optional<double> fraction = status.fraction();
    // Without a fraction there is no percentage to give, so the running count stands alone.
    if (!fraction)
        return counted(status.count, QStringLiteral("file"));
    // Rounded to the nearest whole number, so 0.426 reads 43% and 0.996 already reads 100%.
    const QString percent = QString::number(std::lround(*fraction * 100.0)) + u'%';
    if (!status.itemTotal)
        return percent;
    // The number here is the total, not the count so far: half of 12 files reads "50% · 12 files".
    return percent + QStringLiteral(" \u00B7 ") + counted(*status.itemTotal, QStringLiteral("file"));
}

LoadOverlay::LoadOverlay(std::function<void()> onCancel, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadOverlay"));
    // The dim colour is translucent, so no background may be painted under it or the pane would be
    // covered.
    setAttribute(Qt::WA_NoSystemBackground);

    m_card = new Card(this);
    m_card->setObjectName(QStringLiteral("loadCard"));
    m_card->setFixedWidth(cardWidth);
    m_card->setFocusPolicy(Qt::StrongFocus);
    m_card->setAccessibleName(QStringLiteral("Progress"));
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 84)); // black at 33%
    m_card->setGraphicsEffect(shadow);

    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);

    m_title = new QLabel(m_card);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    TextStyles::apply(m_title, TextStyle::headline);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);

    m_progress = new QProgressBar(m_card);
    m_progress->setFixedWidth(barWidth);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);

    m_detail = new QLabel(m_card);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setAlignment(Qt::AlignCenter);
    // The desktop's sans fonts draw digits of one width, so the counts do not jitter.
    TextStyles::apply(m_detail, TextStyle::subheadline);
    Colors::useSecondaryText(m_detail);
    layout->addWidget(m_detail, 0, Qt::AlignHCenter);

    layout->addSpacing(4);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_card);
    m_cancel->setMinimumWidth(64);
    // In a dialog an auto-default button can be pressed by Return from elsewhere; Cancel should
    // need a press of its own.
    m_cancel->setAutoDefault(false);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    // An empty function would throw when called, hence the check. The click only reports the wish
    // to cancel; the overlay does not hide itself.
    connect(m_cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel)
            onCancel();
    });
    // The card keeps the keys: Tab moves between it and Cancel only.
    setTabOrder(m_card, m_cancel);

    // Gives the labels text from the start, so the card has a sensible height before the first
    // real status.
    setStatus({});
}

void LoadOverlay::setStatus(const RenamePreviewViewModel::LoadStatus &status)
{
    m_title->setText(title(status));
    const QString text = detail(status);
    m_detail->setText(text);
    m_progress->setAccessibleDescription(text);
    // The card holds the focus, so its description carries both the title and the detail for a
    // screen reader.
    m_card->setAccessibleDescription(m_title->text() + QStringLiteral(", ") + text);
    // The bar can go from measured to busy and back between calls, so the range is set each time.
    // A fraction of 0.4256 becomes 426.
    if (const std::optional<double> fraction = status.fraction()) {
        // Parts per thousand: fine enough for a bar 220 pixels wide.
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(std::lround(*fraction * 1000.0)));
    } else {
        m_progress->setRange(0, 0); // busy
    }
    // New text can change the height the card asks for, so it is centred again.
    placeCard();
}

void LoadOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 38)); // black at 15%
}

void LoadOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void LoadOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeCard();
    // Keys must not reach the list under the dim layer.
    m_card->setFocus(Qt::OtherFocusReason);
}

void LoadOverlay::mousePressEvent(QMouseEvent *event)
{
    // The dim layer takes the clicks meant for the pane under it.
    event->accept();
}

// The width is fixed and the height follows the contents. In an overlay of 800 by 600, a card 150
// high lands at (250, 225). If the overlay is narrower than the card, x is negative and the card
// overhangs on both sides.
void LoadOverlay::placeCard()
{
    const QSize size(cardWidth, m_card->sizeHint().height());
    m_card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}
