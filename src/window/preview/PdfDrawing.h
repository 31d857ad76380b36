#pragma once

#include "platform/CancelToken.h"
#include "platform/ReaderHelper.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>

#include <optional>

// The pages of a PDF, drawn by the reading helper (quorvantile-reader pdf-layout and
// pdf-pages) in a process of its own: a PDF that is costly to parse or to draw costs that
// process, within its time and memory limits, and never the window's.
namespace PdfDrawing {

// What one run of the helper gave.
struct Drawing
{
    enum class End {
        drawn,
        // Not a PDF the helper can read: damaged, or no PDF at all.
        unreadable,
        // A PDF locked with a password.
        locked,
        // The helper is missing or cannot be run.
        noHelper,
        // The helper ran out of its time or its memory.
        overLimit,
        // The helper crashed (ended by a signal not of its limits).
        crashed,
        // The helper ended with a status that tells nothing of the document
        // (helperStatus): a helper of another version, or broken.
        helperFailed,
        cancelled,
    };
    End end = End::unreadable;
    // The helper's exit status for helperFailed, the signal for crashed.
    int helperStatus = 0;
    int pageCount = 0;
    // The size of every page in points, as shown (pdf-layout only).
    QList<QSizeF> pageSizes;
    // The pages drawn, in order, each with its index; a page that could not be drawn has
    // a null image.
    QList<QPair<int, QImage>> pages;
};

// The limits of the helper: ten seconds for each page drawn (the layout goes with the
// first) and a gigabyte of address space, and output for a few pages of the largest size
// the helper draws.
ReaderLimits limits();
// Replaces the limits (tests); none restores them.
void setLimits(const std::optional<ReaderLimits> &limits);

// The helper program (ReaderHelper::defaultPath), looked up once; on the window's thread,
// where the application's own place is asked for.
QString helperPath();
// Replaces the helper program (tests); none restores it.
void setHelperPath(const std::optional<QString> &path);

// Runs the helper at `helper` on the open PDF `file`: the layout (every page's size) with
// the pages [first, first + count) drawn `width` pixels wide when `layout`, else the pages
// only. Blocks until the helper ends; call it off the window's thread.
Drawing draw(const QString &helper, int file, bool layout, int width, int first, int count, const CancelToken &cancel);

// Reads what the helper wrote. Output cut short (a helper killed while it wrote) gives
// what was whole; anything malformed gives End::unreadable.
Drawing parse(const QByteArray &output, bool layout);

} // namespace PdfDrawing
