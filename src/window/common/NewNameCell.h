#pragma once

#include "engine/NameRules.h"
#include "engine/RenameRow.h"

#include <QString>
#include <QStringList>

// What the new-name cell of a file row shows, worked out from the row alone: the painter
// of the table, its tooltips and what it tells a screen reader all read this one value,
// and the preview pane uses the two texts below.
struct NewNameCell
{
    // Which of the cell's looks applies; the first that holds wins, in this order.
    enum class State {
        editing,               // the in-place editor replaces the cell
        pending,               // the new name is still being computed
        skippedForMissingInfo, // the file is left alone for want of information
        unusable,              // the computed name cannot be used
        name,                  // the new name, possibly with a marker before it
    };
    // The colours of the cell's pieces, resolved against the palette when painted.
    enum class Tone {
        primary,   // the palette's text colour
        secondary, // text that matters less
        faint,     // the secondary colour at 60% opacity: a name that stays as it is
        orange,    // a warning
        accent,    // the palette's highlight
    };

    State state = State::name;
    // The text after the marker: the new name, the refused name, "Calculating…", or the
    // editor's initial text while editing.
    QString text;
    Tone tone = Tone::primary;
    bool struck = false;
    // Medium weight when the file will really be renamed. Fonts without a medium face draw
    // it as regular, so the tone carries the difference as well.
    bool medium = false;

    // The symbol before the text (a SymbolIcons name), empty for none, with its tone,
    // its help text and what a screen reader says for it.
    QString marker;
    Tone markerTone = Tone::secondary;
    QString markerToolTip;
    QString markerAccessibleText;

    // The help text over the text; empty for none.
    QString toolTip;
    // What a screen reader says for the cell.
    QString accessibleText;

    bool operator==(const NewNameCell &) const = default;
};

// The cell of `row`; `editing` when the row's new name is being typed in place.
NewNameCell newNameCell(const RenameRow &row, bool editing);

// "This file has no " and the labels of the fields that had no value, as alternatives
// ("Year or Camera Model"; beyond three, "and 2 more"), and a period.
QString missingInfoText(const QStringList &labels);

// Why a file with this name problem will be skipped, as one sentence.
QString unusableNameReason(RenameEngine::UnusableName problem);

// Why the file of a row that keeps its name will not get the name its renamer gave it
// because its path is not UTF-8 text (its name, or the name of a folder above it), as one
// sentence; none for any other row.
std::optional<QString> undecodablePathReason(const RenameRow &row);
