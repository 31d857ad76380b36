#pragma once

#include "model/FileKind.h"
#include "window/common/MenuButton.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class RenamePreviewViewModel;

// The filter bar's two small menus, by file kind and by extension, and the texts they
// show. Counts are plain integers.
namespace FacetMenus {

// What is chosen, shown after the title: none when nothing is; the kind's title (or "."
// and the extension, "none" for files without one) when exactly one is; else the number.
std::optional<QString> kindSummary(const QSet<FileKind> &kinds);
std::optional<QString> extensionSummary(const QSet<QString> &extensions);
// "Kind", or "Kind: Images".
QString label(const QString &title, const std::optional<QString> &summary);
// "Images  (12)"; ".jpg  (3)"; "No extension  (2)".
QString kindEntry(FileKind kind, int count);
QString extensionEntry(const QString &extension, int count);

} // namespace FacetMenus

// One facet menu: a borderless button that opens its menu at once, labelled with the
// title and what is chosen, in the accent colour while the facet filters something.
// The menu is built anew each time it opens: "All Kinds" (or "All Extensions"),
// disabled while nothing is chosen, then one checkable entry per value the list offers.
// The button is disabled while the list offers none. Where the bar has no room for the
// whole label, the button shows what is chosen without the title (and a title or choice
// that still does not fit ends in an ellipsis); the whole label is then in the tooltip.
class FacetMenu final : public MenuButton
{
    Q_OBJECT

public:
    struct Content
    {
        QString title;                                   // "Kind" or "Extension"
        std::function<std::optional<QString>()> summary; // what is chosen
        std::function<bool()> isEmpty;                   // the list offers no value
        std::function<void()> showAll;                   // clears the facet's set
        std::function<void(QMenu *)> addEntries;         // the checkable entries
    };

    FacetMenu(RenamePreviewViewModel &model, Content content, QWidget *parent = nullptr);

    static FacetMenu *kinds(RenamePreviewViewModel &model, QWidget *parent = nullptr);
    static FacetMenu *extensions(RenamePreviewViewModel &model, QWidget *parent = nullptr);

    // Builds the menu's items as they are when it opens (done on aboutToShow).
    void rebuildMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the label is drawn shorter than it is (the bar is too narrow for it).
    bool isLabelCut() const;

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    QSize sizeFor(const QString &label) const;

    Content m_content;
    bool m_active = false;
    QString m_shortText; // what is chosen, or the title while nothing is
};
