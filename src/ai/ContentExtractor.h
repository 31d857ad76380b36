#pragma once

#include "ai/TextRecognizer.h"
#include "session/ContentSignals.h"
#include "session/TaskRunner.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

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
// its extension, through the type database. No image classifier is available, so the
// image labels of the signals stay empty.
class ContentExtractor
{
public:
    explicit ContentExtractor(ContentLimits limits = {}, TextRecognizer recognizer = {});

    const ContentLimits &limits() const { return m_limits; }

    // Blocks on the disk, the PDF parser and text recognition: background threads only.
    // Once `cancel` is set it stops early, with less content.
    ContentSignals extract(const QUrl &url, const CancelToken &cancel = {}) const;

    // "Folder containing 4 items. 1 subfolder. File types: 2 jpg, 1 no extension. Names:
    // Raw/, a.JPG, b.jpg, notes": hidden entries (a leading dot) left out, links not
    // followed, the first folderEntryLimit entries by name examined and
    // folderNameSampleLimit of them named. Empty when the folder cannot be listed.
    QString folderSummary(const QByteArray &folder) const;
    // The first textFileByteLimit bytes as strict UTF-8, at most maxTextCharacters of
    // them; a character cut by the byte limit is left out. Empty when unreadable or when
    // any other byte is not UTF-8.
    QString readTextSnippet(const QByteArray &path) const;
    // The text of the first pdfPageLimit pages, each followed by a line feed, at most
    // maxTextCharacters of it; empty for a locked or unreadable file.
    QString pdfText(const QByteArray &path, const CancelToken &cancel = {}) const;
    // The text recognised in the image, at most maxTextCharacters of it.
    QString imageText(const QByteArray &path, const CancelToken &cancel = {}) const;
    // The image as it is shown (its orientation applied), its longest side at most
    // imageMaxPixel; null when it cannot be read.
    QImage thumbnail(const QByteArray &path) const;

private:
    ContentLimits m_limits;
    TextRecognizer m_recognizer;
};
