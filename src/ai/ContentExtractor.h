#pragma once

#include "platform/ReaderHelper.h"
#include "ai/TextRecognizer.h"
#include "session/ContentSignals.h"
#include "session/TaskRunner.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// How much of a file's content is read, and how much of it is handed on. Characters are
// the ones a reader sees (grapheme clusters).
struct ContentLimits
{
    int maxTextCharacters = 3000;
    int pdfPageLimit = 3;
    int textFileByteLimit = 8192;
    int imageMaxPixel = 1024;
    int folderEntryLimit = 60;
    int folderNameSampleLimit = 30;
};

// Reads what naming by content tells the model about a file or folder: the text of a
// PDF's first pages, the text recognised in an image, the start of a text or source file,
// or a summary of a folder's entries. It changes nothing, keeps no state and never fails:
// what cannot be read gives less content. Safe for concurrent use.
//
// Every folder is summarised (there are no packages here); the kind of a file comes from
// its extension, through the type database. PDFs are read, and text in images is
// recognised, by the reading helper (ReaderHelper), a process of its own held to time and
// memory limits and killed on cancel. Linux has no image classifier of its own: the
// labels of an image come from the caller's labeler (the language model, when it accepts
// pictures), and without one they stay empty.
class ContentExtractor
{
public:
    // Up to 8 lower-case labels for an image, given as its thumbnail.
    using ImageLabeler = std::function<QStringList(const QImage &thumbnail, const CancelToken &cancel)>;

    explicit ContentExtractor(ContentLimits limits = {}, TextRecognizer recognizer = {},
                              ReaderHelper pdfReader = ReaderHelper(ReaderHelper::defaultPath(), pdfLimits()));

    // A PDF is given 15 s and an address space of 1 GiB.
    static ReaderHelper::Limits pdfLimits();

    const ContentLimits &limits() const { return m_limits; }

    // Blocks on the disk, the PDF reader, text recognition and the labeler: background
    // threads only. Once `cancel` is set it stops early, with less content.
    ContentSignals extract(const QUrl &url, const CancelToken &cancel = {}, const ImageLabeler &labeler = {}) const;

    // "Folder containing 4 items. 1 subfolder. File types: 2 jpg, 1 no extension. Names:
    // Raw/, a.JPG, b.jpg, notes": hidden entries (a leading dot) left out, links not
    // followed, the first folderEntryLimit entries by name examined and
    // folderNameSampleLimit of them named. Empty when the folder cannot be listed.
    QString folderSummary(const QByteArray &folder) const;
    // The first textFileByteLimit bytes as strict UTF-8, at most maxTextCharacters of
    // them; a character cut by the byte limit is left out. Empty when unreadable or when
    // any other byte is not UTF-8.
    QString readTextSnippet(const QByteArray &path) const;
    // The text of the first pdfPageLimit pages that have text, each followed by a line
    // feed, at most maxTextCharacters of it; pages after the one that reaches that length
    // are not read. Empty for a locked or unreadable file, and when cancelled; a page that
    // the time or memory limit cut short is left out, with those after it.
    QString pdfText(const QByteArray &path, const CancelToken &cancel = {}) const;
    // The text recognised in the image, at most maxTextCharacters of it.
    QString imageText(const QByteArray &path, const CancelToken &cancel = {}) const;
    // The image as it is shown (its orientation applied), its longest side at most
    // imageMaxPixel; null when it cannot be read.
    QImage thumbnail(const QByteArray &path) const;

private:
    ContentLimits m_limits;
    TextRecognizer m_recognizer;
    ReaderHelper m_pdfReader;
};
