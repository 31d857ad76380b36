#pragma once

#include <QList>

// Where the positions of a text view lie in the text that what it shows was made of
// (TextPreviewLines::originsOf). The view's positions come in runs: within a run, each
// position stands for the offset of the text as far past the run's origin as the position
// is past the run's start. A run starts after a break that the text does not have (it
// stands for nothing, so the positions on both sides of it stand for the same offset) and
// after a line end that the text writes with two characters and the view holds as one.
struct TextPreviewOrigins
{
    struct Run
    {
        qsizetype start = 0;  // a position of the view
        qsizetype origin = 0; // the offset of the text it stands for
    };

    // In order of their starts, the first at 0.
    QList<Run> runs;
    // The view's last position (its document's character count, less the block end it
    // always holds); -1 when what it shows was not made of the text.
    qsizetype end = -1;
};
