/*
 * Stacks a header, a one-pixel gap and a replaceable content widget in one vertical layout. The
 * title and subtitle setters store their text and go through updateHeader(), which writes the
 * labels, the header's height and the accessible name; resizes and font changes lead there too.
 * The gap must keep index 1 in the layout, because setHeaderVisible() finds it by that number and
 * paintEvent() draws the rule in it.
 */
#include "window/ColumnPane.h"

#include "window/style/Colors.h"
#include "window/style/FittedLabel.h"
#include "window/style/TextStyles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Columns are panels to assistive technology.
QAccessibleInterface *accessibleColumn(const QString &className, QObject *object)
{
    // Qt looks up factories by class name, so the match is on the name; null leaves other objects
    // to the remaining factories.
    if (className == QLatin1String("ColumnPane") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    return nullptr;
}

// The header's height stays the same in every column, so that their contents line up.
constexpr int headerMargin = 8;

// Cut with an ellipsis to the room the header leaves, whole in its tooltip.
QLabel *headerLabel(TextStyle style, QWidget *parent)
{
    auto *label = new FittedLabel(parent);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    TextStyles::apply(label, style);
    return label;
}

} // namespace

ColumnPane::ColumnPane(const QString &accessibleName, QWidget *parent)
    : QWidget(parent), m_accessibleName(accessibleName)
{
    // The function-local static runs the installation once per process, with the first pane made.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleColumn);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_header = new QWidget(this);
    m_headerRow = new QHBoxLayout(m_header);
    m_headerRow->setContentsMargins(12, headerMargin, 12, headerMargin);
    m_headerRow->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_titleLabel = headerLabel(TextStyle::headline, m_header);
    m_subtitleLabel = headerLabel(TextStyle::caption, m_header);
    Colors::useSecondaryText(m_subtitleLabel);
    texts->addStretch(1);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_subtitleLabel);
    texts->addStretch(1);
    m_headerRow->addLayout(texts, 1);
    m_layout->addWidget(m_header);

    // Room for the rule under the header (painted).
    m_layout->addSpacing(1);

    setContent(new QWidget(this));
    updateHeader();
}

void ColumnPane::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    updateHeader();
}

void ColumnPane::setSubtitle(const QString &subtitle)
{
    if (m_subtitle == subtitle)
        return;
    m_subtitle = subtitle;
    updateHeader();
}

void ColumnPane::setHeaderVisible(bool visible)
{
    m_header->setVisible(visible);
    // Item 1 is the gap added in the constructor. A spacer's changeSize() does not tell the
    // layout, so invalidate() must follow or the old height stays in use.
    m_layout->itemAt(1)->spacerItem()->changeSize(0, visible ? 1 : 0);
    m_layout->invalidate();
    update();
}

void ColumnPane::setAccessory(QWidget *accessory)
{
    if (m_accessory == accessory)
        return;
    if (m_accessory) {
        m_headerRow->removeWidget(m_accessory);
        // Hidden at once because deleteLater() waits for the event loop; that delay also lets a
        // control be replaced from its own signal handler.
        m_accessory->hide();
        m_accessory->deleteLater();
    }
    m_accessory = accessory;
    if (accessory) {
        accessory->setParent(m_header);
        m_headerRow->addWidget(accessory, 0, Qt::AlignVCenter);
        accessory->show();
    }
    updateHeader();
}

void ColumnPane::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
        m_content->hide();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        // Added last with stretch 1, so the content takes the height left below the fixed header
        // and the gap.
        m_layout->addWidget(content, 1);
        content->show();
    }
}

void ColumnPane::paintEvent(QPaintEvent *)
{
    if (!m_header->isVisible())
        return;
    QPainter painter(this);
    painter.setPen(Colors::withOpacity(palette().color(QPalette::WindowText), 0.18));
    // QRect::bottom() is top + height - 1: a 49 pixel header at the top ends at row 48, so the
    // rule falls on row 49, the gap.
    const int y = m_header->geometry().bottom() + 1;
    painter.drawLine(0, y, width(), y);
}

void ColumnPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateHeader();
}

void ColumnPane::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateHeader();
}

// Both line heights count even when a label is hidden. With line heights of 18 and 14 the header
// is 16 + 18 + 1 + 14 = 49 pixels, with or without a subtitle.
void ColumnPane::updateHeader()
{
    // Room for a title and a subtitle in every column, so that the columns line up.
    m_header->setFixedHeight(2 * headerMargin + m_titleLabel->fontMetrics().height() + 1 +
                             m_subtitleLabel->fontMetrics().height());
    setAccessibleName(m_title.isEmpty() ? m_accessibleName : m_title);
    for (auto [label, text] : {std::pair{m_titleLabel, &m_title}, std::pair{m_subtitleLabel, &m_subtitle}}) {
        label->setVisible(!text->isEmpty());
        label->setText(*text);
    }
}
