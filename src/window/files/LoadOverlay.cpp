#include "window/files/LoadOverlay.h"

#include "window/style/Colors.h"
#include "window/style/TextStyles.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int cardWidth = 300;
constexpr int cardRadius = 14;
constexpr int barWidth = 220;
// How far the card's shadow reaches around it.
constexpr int shadowReach = 24;

QString counted(qsizetype count, const QString &noun)
{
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
        shape.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
        painter.fillPath(shape, palette().color(QPalette::Window));
    }
};

// One pass of a box blur of radius `r` over the alpha channel, along rows (`step` 1) or
// columns (`step` the width).
void boxBlur(std::vector<int> &alpha, int width, int height, int r, bool alongRows)
{
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int stride = alongRows ? 1 : width;
    std::vector<int> line(length);
    for (int l = 0; l < lines; ++l) {
        const int first = alongRows ? l * width : l;
        for (int i = 0; i < length; ++i)
            line[i] = alpha[first + i * stride];
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += i >= 0 && i < length ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            alpha[first + i * stride] = sum / (2 * r + 1);
            const int leaving = i - r;
            const int entering = i + r + 1;
            sum += (entering < length ? line[entering] : 0) - (leaving >= 0 ? line[leaving] : 0);
        }
    }
}

// The card's shadow, black at 33% blurred over about 24 pixels, for a card of this size
// drawn `shadowReach` in from the picture's edges. Made once per size: a blur on every
// repaint of the card would hold the window up while the counts change.
QImage cardShadow(const QSize &card)
{
    QImage shape(card + QSize(2 * shadowReach, 2 * shadowReach), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 84));
        painter.drawRoundedRect(QRectF(QPointF(shadowReach, shadowReach), QSizeF(card)), cardRadius, cardRadius);
    }
    const int width = shape.width();
    const int height = shape.height();
    std::vector<int> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y) * width + x] = qAlpha(line[x]);
    }
    // Three box blurs come close to a Gaussian one.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, width, height, shadowReach / 3, true);
        boxBlur(alpha, width, height, shadowReach / 3, false);
    }
    QImage shadow(shape.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(0, 0, 0, std::clamp(alpha[size_t(y) * width + x], 0, 255));
    }
    return shadow;
}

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
    if (!fraction)
        return counted(status.count, QStringLiteral("file"));
    const QString percent = QString::number(std::lround(*fraction * 100.0)) + u'%';
    if (!status.itemTotal)
        return percent;
    return percent + QStringLiteral(" \u00B7 ") + counted(*status.itemTotal, QStringLiteral("file"));
}

LoadOverlay::LoadOverlay(std::function<void()> onCancel, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loadOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);

    m_card = new Card(this);
    m_card->setObjectName(QStringLiteral("loadCard"));
    m_card->setFixedWidth(cardWidth);
    m_card->setFocusPolicy(Qt::StrongFocus);
    m_card->setAccessibleName(QStringLiteral("Progress"));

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
    m_cancel->setAutoDefault(false);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    connect(m_cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] {
        if (onCancel)
            onCancel();
    });
    // The card keeps the keys: Tab moves between it and Cancel only.
    setTabOrder(m_card, m_cancel);
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });

    setStatus({});
}

LoadOverlay::~LoadOverlay()
{
    // The widgets going with the window move the focus while this is no longer whole.
    disconnect(m_focusWatch);
}

void LoadOverlay::setStatus(const RenamePreviewViewModel::LoadStatus &status)
{
    m_title->setText(title(status));
    const QString text = detail(status);
    m_detail->setText(text);
    m_progress->setAccessibleDescription(text);
    m_card->setAccessibleDescription(m_title->text() + QStringLiteral(", ") + text);
    if (const std::optional<double> fraction = status.fraction()) {
        // Parts per thousand: fine enough for a bar 220 pixels wide.
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(std::lround(*fraction * 1000.0)));
        // The bar skips repainting steps narrower than its chunks; it shows this value at
        // the next paint all the same, as the percentage under it does.
        m_progress->update();
    } else {
        m_progress->setRange(0, 0); // busy
    }
    placeCard();
}

void LoadOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 38)); // black at 15%
    // The card's shadow, from a picture made for its size.
    if (m_shadowSize != m_card->size()) {
        m_shadowSize = m_card->size();
        m_shadow = cardShadow(m_shadowSize);
    }
    painter.drawImage(m_card->geometry().topLeft() - QPoint(shadowReach, shadowReach), m_shadow);
}

void LoadOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void LoadOverlay::letKeepFocus(QWidget *field)
{
    m_keepsFocus = field;
}

void LoadOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeCard();
    // Keys must not reach the list under the dim layer. Letters typed into the filter
    // field go on into it: the card may come up between two of them.
    if (!m_keepsFocus || QApplication::focusWidget() != m_keepsFocus)
        m_card->setFocus(Qt::OtherFocusReason);
}

bool LoadOverlay::mayHoldFocus(const QWidget *widget) const
{
    if (!widget || !parentWidget() || !parentWidget()->isAncestorOf(widget))
        return true; // outside the pane: not under the dim layer
    return widget == m_card || m_card->isAncestorOf(widget) || (m_keepsFocus && widget == m_keepsFocus);
}

void LoadOverlay::focusMoved(QWidget *now)
{
    // Tab from the filter field, or the page under the card changing, would hand the keys
    // to the list under the dim layer.
    if (isVisible() && !mayHoldFocus(now))
        m_card->setFocus(Qt::OtherFocusReason);
}

void LoadOverlay::mousePressEvent(QMouseEvent *event)
{
    // The dim layer takes the clicks meant for the pane under it.
    event->accept();
}

void LoadOverlay::placeCard()
{
    const QSize size(cardWidth, m_card->sizeHint().height());
    const QRect place(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    if (place == m_card->geometry())
        return;
    m_card->setGeometry(place);
    // The shadow around the card moves with it.
    update();
}
