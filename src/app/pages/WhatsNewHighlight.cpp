/*
 * Supplies the fixed What's New entries that WhatsNewLauncher passes to its view. They are
 * assembled from the constants here and shared by reference. With an empty list
 * WhatsNewLauncher::showIfNeeded() would open no window, although it has recorded the version by
 * then.
 */
#include "WhatsNewHighlight.h"

namespace {

// Fixed colours, so the symbols look the same under every style and palette.
const QColor blue(0, 122, 255);
// Components are red, green and blue from 0 to 255; alpha is left at its default of 255, so the
// tints are opaque.
const QColor orange(255, 149, 0);
const QColor teal(48, 176, 199);
const QColor red(255, 59, 48);
const QColor green(40, 205, 65);

} // namespace

const QList<WhatsNewHighlight> &whatsNewHighlights()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls. Give each new entry a title of its own, since the title is its
    // identity.
    static const QList<WhatsNewHighlight> highlights = {
        {QStringLiteral("sidebar.trailing"), blue, QStringLiteral("Preview pane"),
         QStringLiteral("View > Show Preview Pane shows the selected file, its new name, and the photo or music "
                        "information Quorvantile reads from it.")},
        {QStringLiteral("rectangle.stack"), blue, QStringLiteral("Start from a template"),
         QStringLiteral("File > New Renamer from Template\u2026 adds a ready-made renamer for photos, music, "
                        "documents or tidying up. Change any of its steps afterwards.")},
        {QStringLiteral("camera"), orange, QStringLiteral("More photo details"),
         QStringLiteral("Name photos by lens, focal length, aperture, shutter speed or ISO, read from the "
                        "camera\u2019s own data.")},
        {QStringLiteral("text.cursor"), teal, QStringLiteral("Easier formats"),
         QStringLiteral("Add Field puts a field where the cursor is, from a shorter menu grouped by kind. Start "
                        "From fills in a ready-made format.")},
        {QStringLiteral("list.bullet.rectangle"), red, QStringLiteral("Clearer results"),
         QStringLiteral("If some files can\u2019t be renamed, the result screen lists each one and why. A "
                        "read-only folder is skipped instead of stopping the whole batch.")},
        {QStringLiteral("book"), green, QStringLiteral("A full user guide"),
         QStringLiteral("Help > Quorvantile Help explains every action, with examples.")},
    };
    return highlights;
}
