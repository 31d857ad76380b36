/*
 * Offers the kinds or the extensions found in the list as a button with a menu of checkable
 * filters. The two factories wrap the model in a set of callbacks, and the shared code reads and
 * changes the filters through these alone. A chosen entry goes to the model; the model's change
 * signals lead back to refresh(), which prepares the text, its short form and the tint that the
 * size hints and the painting then use. The menu's entries are not kept up to date in between but
 * built anew each time it is about to open.
 */
#include "window/files/FacetMenus.h"

#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/style/PlainToolTip.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QToolTip>

#include <cmath>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace FacetMenus {

// No value means that nothing is filtered. One kind is named, several are only counted, so two
// chosen kinds read "2" and the button "Kind: 2".
std::optional<QString> kindSummary(const QSet<FileKind> &kinds)
{
    if (kinds.isEmpty())
        return std::nullopt;
    if (kinds.size() == 1)
        return FileKinds::title(*kinds.cbegin());
    return QString::number(kinds.size());
}

// An empty string in the set stands for files without an extension. A set holding just that string
// is therefore a filter and reads "none", while an empty set is no filter at all.
std::optional<QString> extensionSummary(const QSet<QString> &extensions)
{
    if (extensions.isEmpty())
        return std::nullopt;
    if (extensions.size() == 1) {
        const QString &extension = *extensions.cbegin();
        return extension.isEmpty() ? QStringLiteral("none") : u'.' + extension;
    }
    return QString::number(extensions.size());
}

QString label(const QString &title, const std::optional<QString> &summary)
{
    return summary ? title + QStringLiteral(": ") + *summary : title;
}

QString kindEntry(FileKind kind, int count)
{
    return FileKinds::title(kind) + QStringLiteral("  (") + QString::number(count) + u')';
}

QString extensionEntry(const QString &extension, int count)
{
    const QString name = extension.isEmpty() ? QStringLiteral("No extension") : u'.' + extension;
    return name + QStringLiteral("  (") + QString::number(count) + u')';
}

} // namespace FacetMenus

namespace {

constexpr int chevronSize = 8;
constexpr int labelSpacing = 3;
constexpr int horizontalPadding = 4;
constexpr int verticalPadding = 3;

// The usual style draws a checkable entry with an icon by its icon alone: a chosen kind
// would look like the others. This one gives such an entry its check box in the check
// column, as entries without icons have, and draws the icon and the text after it.
class CheckAndIconMenuStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        // Room for the shift that drawControl() gives the icon and the text; without it a long
        // entry could be cut at its right end.
        if (const auto *item = checkableWithIcon(type == CT_MenuItem, option))
            result.rwidth() += checkColumn(*item);
        return result;
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = checkableWithIcon(element == CE_MenuItem, option);
        if (!item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The entry's background and check box, without icon or text.
        QStyleOptionMenuItem box = *item;
        box.icon = QIcon();
        box.text.clear();
        QProxyStyle::drawControl(element, &box, painter, widget);
        // The icon and the text, one check column further on.
        QStyleOptionMenuItem rest = *item;
        rest.checkType = QStyleOptionMenuItem::NotCheckable;
        rest.checked = false;
        // Only the left edge moves, so the second drawing starts right of the check box and does
        // not cover it.
        rest.rect.adjust(checkColumn(*item), 0, 0, 0);
        QProxyStyle::drawControl(element, &rest, painter, widget);
    }

private:
    static const QStyleOptionMenuItem *checkableWithIcon(bool menuItem, const QStyleOption *option)
    {
        // Null stands for "leave it to the usual style": other elements, entries without an icon,
        // and entries that are not checkable or belong to an exclusive group.
        const auto *item = menuItem ? qstyleoption_cast<const QStyleOptionMenuItem *>(option) : nullptr;
        return item && item->checkType == QStyleOptionMenuItem::NonExclusive && !item->icon.isNull() ? item : nullptr;
    }
    // As wide as the column that the usual style gives an entry's check box.
    static int checkColumn(const QStyleOptionMenuItem &item)
    {
        // With a row height of 24 and icons 16 wide the candidates are 18, 16 and 21, so the
        // column is 23 wide; a height of 40 gives 31 and a column of 33.
        return std::max({int(item.rect.height() * 0.79), item.maxIconWidth, 21}) + 2;
    }
};

} // namespace

FacetMenu::FacetMenu(RenamePreviewViewModel &model, Content content, QWidget *parent)
    : MenuButton(parent), m_content(std::move(content))
{
    setObjectName(m_content.title.toLower() + QStringLiteral("FacetMenu"));
    // Narrowed to what is chosen when the bar is short of room.
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed, QSizePolicy::ToolButton));
    setIconSize(QSize(chevronSize, chevronSize));
    TextStyles::apply(this, TextStyle::caption);
    setToolTip(QStringLiteral("Filter the list by ") + m_content.title.toLower());
    setAccessibleDescription(toolTip());

    auto *menu = new QMenu(this);
    auto *entries = new CheckAndIconMenuStyle;
    // QWidget::setStyle() does not take ownership, so the menu is made the parent and the style is
    // deleted with it.
    entries->setParent(menu);
    menu->setStyle(entries);
    setMenu(menu);
    // Counts and check marks are read from the model at this moment, so they are current whenever
    // the menu opens.
    connect(menu, &QMenu::aboutToShow, this, &FacetMenu::rebuildMenu);

    connect(&model, &RenamePreviewViewModel::filtersChanged, this, &FacetMenu::refresh);
    connect(&model, &RenamePreviewViewModel::rowsChanged, this, &FacetMenu::refresh);
    // The first call gives the button its text, tint and enabled state before any signal has come.
    // It needs m_content, which the initialiser list has filled by now.
    refresh();
}

FacetMenu *FacetMenu::kinds(RenamePreviewViewModel &model, QWidget *parent)
{
    // The callbacks below copy this pointer and run long after this function has returned, so the
    // model must outlive the button.
    RenamePreviewViewModel *controller = &model;
    Content content;
    content.title = QStringLiteral("Kind");
    content.summary = [controller] { return FacetMenus::kindSummary(controller->filterKinds()); };
    content.isEmpty = [controller] { return controller->kindFacets().isEmpty(); };
    content.showAll = [controller] { controller->setFilterKinds({}); };
    content.addEntries = [controller](QMenu *menu) {
        for (const RenamePreviewViewModel::KindFacet &facet : controller->kindFacets()) {
            QAction *entry = menu->addAction(SymbolIcons::icon(FileKinds::symbolName(facet.kind)),
                                             FacetMenus::kindEntry(facet.kind, facet.count));
            entry->setCheckable(true);
            entry->setChecked(controller->filterKinds().contains(facet.kind));
            // Copied for the click, which comes after the loop, when facet is gone.
            const FileKind kind = facet.kind;
            // triggered comes from the user's choice and not from setChecked(), so setting up the
            // check mark never toggles a filter.
            QObject::connect(entry, &QAction::triggered, menu, [controller, kind] { controller->toggleKindFilter(kind); });
        }
    };
    return new FacetMenu(model, std::move(content), parent);
}

FacetMenu *FacetMenu::extensions(RenamePreviewViewModel &model, QWidget *parent)
{
    RenamePreviewViewModel *controller = &model;
    Content content;
    content.title = QStringLiteral("Extension");
    content.summary = [controller] { return FacetMenus::extensionSummary(controller->filterExtensions()); };
    content.isEmpty = [controller] { return controller->extensionFacets().isEmpty(); };
    content.showAll = [controller] { controller->setFilterExtensions({}); };
    content.addEntries = [controller](QMenu *menu) {
        for (const RenamePreviewViewModel::ExtensionFacet &facet : controller->extensionFacets()) {
            QAction *entry = menu->addAction(FacetMenus::extensionEntry(facet.ext, facet.count));
            entry->setCheckable(true);
            entry->setChecked(controller->filterExtensions().contains(facet.ext));
            const QString extension = facet.ext;
            QObject::connect(entry, &QAction::triggered, menu,
                             [controller, extension] { controller->toggleExtensionFilter(extension); });
        }
    };
    return new FacetMenu(model, std::move(content), parent);
}

void FacetMenu::rebuildMenu()
{
    QMenu *items = menu();
    // Deletes the entries of the last opening, which the menu owns, and their connections with
    // them.
    items->clear();
    // The plural is the title with an "s" ("All Kinds", "All Extensions"), so a new facet needs a
    // title that takes one.
    QAction *all = items->addAction(QStringLiteral("All ") + m_content.title + u's');
    // With no filter set there is nothing to reset.
    all->setEnabled(m_content.summary().has_value());
    connect(all, &QAction::triggered, this, [this] { m_content.showAll(); });
    items->addSeparator();
    m_content.addEntries(items);
}

void FacetMenu::refresh()
{
    const std::optional<QString> summary = m_content.summary();
    m_active = summary.has_value();
    // With images alone chosen the text is "Kind: Images" and the short form "Images"; with no
    // filter both are "Kind".
    m_shortText = summary.value_or(m_content.title);
    const QString text = FacetMenus::label(m_content.title, summary);
    setText(text);
    setAccessibleName(text);
    setEnabled(!m_content.isEmpty());
    // From the application's palette, not the button's own, which holds the last tint.
    QPalette colours = QApplication::palette(this);
    const QColor tint = m_active ? Colors::accent(colours) : Colors::secondaryText(colours);
    colours.setColor(QPalette::ButtonText, tint);
    colours.setColor(QPalette::WindowText, tint);
    setPalette(colours);
    setIcon(SymbolIcons::icon(QStringLiteral("chevron.down"), tint));
    // Both size hints depend on the texts set above, so the layout has to ask for them again.
    updateGeometry();
    update();
}

QSize FacetMenu::sizeFor(const QString &label) const
{
    // Measured in fractions and rounded up: elidedText cuts a text that is a fraction of
    // a pixel wider than its rounded advance.
    const QFontMetricsF metrics(font());
    // An advance of 41.3 becomes 42 and, with one pixel to spare, 43. The whole width is then 4 +
    // 43 + 3 + 8 + 4 = 62.
    const int textWidth = int(std::ceil(metrics.horizontalAdvance(label))) + 1;
    return {horizontalPadding + textWidth + labelSpacing + chevronSize + horizontalPadding,
            std::max(fontMetrics().height(), chevronSize) + 2 * verticalPadding};
}

QSize FacetMenu::sizeHint() const
{
    return sizeFor(text());
}

QSize FacetMenu::minimumSizeHint() const
{
    // The layout may shrink the button down to the short form, which paintEvent() shows once the
    // full text no longer fits.
    return sizeFor(m_shortText);
}

void FacetMenu::paintEvent(QPaintEvent *)
{
    // The title, then the chevron, with no arrow of the style's own.
    QStylePainter painter(this);
    paintFrame(painter);
    const QColor colour = isEnabled() ? palette().color(QPalette::ButtonText)
                                      : palette().color(QPalette::Disabled, QPalette::ButtonText);
    painter.setPen(colour);
    const QRect area = rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    // Short of room, what is chosen stays and the title goes ("Images" for "Kind: Images").
    const QString label = width() >= sizeHint().width() ? text() : m_shortText;
    // The counterpart of sizeFor(): a button 62 wide leaves 62 - 8 - 3 - 8 = 43 for the text,
    // exactly what was measured there. Change the spacing in both places together.
    const int room = area.width() - labelSpacing - chevronSize;
    const QString shown = fontMetrics().elidedText(label, Qt::ElideRight, room);
    // Measured from the text as shown, so the chevron sits right after it on a wide button too.
    // The cap at the room keeps the chevron inside a narrow one.
    const int textWidth = std::min(room, int(std::ceil(QFontMetricsF(font()).horizontalAdvance(shown))) + 1);
    painter.drawText(QRect(area.left(), area.top(), textWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    // The chevron follows the text.
    const QRect chevron(area.left() + textWidth + labelSpacing, area.center().y() - chevronSize / 2, chevronSize,
                        chevronSize);
    icon().paint(&painter, chevron, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

bool FacetMenu::isLabelCut() const
{
    // The same comparison by which paintEvent() chooses the short form; the two must agree, or the
    // tooltip would not match what is drawn.
    return width() < sizeHint().width();
}

bool FacetMenu::event(QEvent *event)
{
    // A label cut short shows whole in the tooltip, above the help.
    if (event->type() == QEvent::ToolTip && isLabelCut()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), plainToolTip(text() + u'\n' + toolTip()), this,
                           rect());
        // Handled here, so the base class does not put its own tooltip in place of this one.
        return true;
    }
    return MenuButton::event(event);
}

void FacetMenu::changeEvent(QEvent *event)
{
    MenuButton::changeEvent(event);
    // PaletteChange is left out on purpose: refresh() sets the button's palette itself, and
    // answering that event would lead straight back into it.
    if (event->type() == QEvent::ApplicationPaletteChange)
        refresh();
}
