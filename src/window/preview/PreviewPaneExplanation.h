#pragma once

#include "engine/RenameRow.h"

#include <QList>
#include <QString>

// The preview pane's words under "New Name": what the file will be called, or why it keeps
// its name, as lines of text in their styles.
struct ExplanationLine
{
    enum class Style {
        secondary,        // "Calculating…", "No change"
        semibold,         // the new name
        struckOut,        // a name that will not be used
        orangeCaption,    // why, or that a number was added
        secondaryCaption, // "You typed this name."
    };
    QString text;
    Style style = Style::secondary;

    bool operator==(const ExplanationLine &) const = default;
};

QList<ExplanationLine> newNameExplanation(const RenameRow &row);
