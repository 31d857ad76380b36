/*
 * Builds filter buttons whose text shows the current choice and whose menu changes it. FacetMenu
 * holds the shared behaviour, while kinds() and extensions() supply the differences as callbacks
 * that read and change the model. A chosen entry calls the model, whose filtersChanged and
 * rowsChanged signals lead to refresh(); the menu is filled anew each time it is about to show.
 * The callbacks keep a plain pointer to the model, so it must outlive the button.
 */
#include "window/FacetMenus.h"

#include "session/RenamePreviewViewModel.h"
#include "window/Colors.h"
#include "window/SymbolIcons.h"
#include "window/TextStyles.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

namespace FacetMenus {

std::optional<QString> kindSummary(const QSet<FileKind> &kinds)
{
    // No value means that no filter is set. refresh() also picks the tint by this, and
    // rebuildMenu() disables the "All" entry by it.
    if (kinds.isEmpty())
        return std::nullopt;
    if (kinds.size() == 1)
        return FileKinds::title(*kinds.cbegin());
    return QString::number(kinds.size());
}

std::optional<QString> extensionSummary(const QSet<QString> &extensions)
{
    if (extensions.isEmpty())
        return std::nullopt;
    // An empty extension stands for files that have none, so it needs a word of its own: "jpg"
    // alone gives ".jpg", the empty one alone gives "none", and two extensions give "2".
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

FacetMenu::FacetMenu(RenamePreviewViewModel &model, Content content, QWidget *parent)
    : QToolButton(parent), m_content(std::move(content))
{
    // The title feeds several texts: "Kind" gives the object name "kindFacetMenu", the tooltip
    // "Filter the list by kind" and the menu entry "All Kinds".
    setObjectName(m_content.title.toLower() + QStringLiteral("FacetMenu"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The chevron follows the text.
    setLayoutDirection(Qt::RightToLeft);
    setIconSize(QSize(8, 8));
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    TextStyles::apply(this, TextStyle::caption);
    setToolTip(QStringLiteral("Filter the list by ") + m_content.title.toLower());
    setAccessibleDescription(toolTip());

    auto *menu = new QMenu(this);
    // The mirrored direction applies to the button alone; the entries read left to right.
    menu->setLayoutDirection(Qt::LeftToRight);
    setMenu(menu);
    // Filled on opening, so counts and ticks come from the model at that moment, and a rowsChanged
    // costs no menu work.
    connect(menu, &QMenu::aboutToShow, this, &FacetMenu::rebuildMenu);

    connect(&model, &RenamePreviewViewModel::filtersChanged, this, &FacetMenu::refresh);
    connect(&model, &RenamePreviewViewModel::rowsChanged, this, &FacetMenu::refresh);
    // The signals report later changes, so the first state is read here.
    refresh();
}

FacetMenu *FacetMenu::kinds(RenamePreviewViewModel &model, QWidget *parent)
{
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
            // Copied because the handler runs after the loop, when the facet reference is no
            // longer valid.
            const FileKind kind = facet.kind;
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
    // clear() deletes the actions the menu owns, and their connections with them, so handlers do
    // not pile up over repeated openings.
    items->clear();
    QAction *all = items->addAction(QStringLiteral("All ") + m_content.title + u's');
    all->setEnabled(m_content.summary().has_value());
    connect(all, &QAction::triggered, this, [this] { m_content.showAll(); });
    items->addSeparator();
    m_content.addEntries(items);
}

void FacetMenu::refresh()
{
    const std::optional<QString> summary = m_content.summary();
    m_active = summary.has_value();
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
}

void FacetMenu::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // Setting the palette in refresh() sends this button a PaletteChange, so that event is not
    // answered here. ApplicationPaletteChange concerns the palette that refresh() starts from, so
    // the tint and the icon must be worked out again.
    if (event->type() == QEvent::ApplicationPaletteChange)
        refresh();
}
