#pragma once

#include <QVBoxLayout>

#include <array>

// A vertical box layout that remembers the heights it worked out for the last few widths
// until anything in it changes. A box layout keeps them for one width only, and the list of
// cards asks each card at several widths on each pass (the scroll area's size hint, its
// viewport, the card's own width): without this, every card of a long list measured all its
// rows again on every pass. Any change that can alter a height (a text, a font, a row shown
// or hidden, margins, spacing) invalidates the layout and with it what it remembers.
class ColumnLayout final : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;

    // A list in a scroll area: the area gives the list the height its items prefer at its
    // width (not the least they can take, as it does when no item's height depends on its
    // width), so that every item gets its preferred height and the list's places can be
    // worked out from those heights alone.
    void setPreferredHeightAlways(bool preferred) { m_preferredHeightAlways = preferred; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    void invalidate() override;

private:
    struct Heights
    {
        int width = -1;
        int preferred = -1;
        int minimum = -1;
    };
    const Heights &heightsFor(int width) const;

    mutable std::array<Heights, 4> m_heights;
    mutable std::size_t m_next = 0;
    bool m_preferredHeightAlways = false;
};
