#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// A pasted or loaded list that pairs current names with new names, one pair per line, and
// the result of matching it against the files of the working list.
//
// Everything here is pure computation over texts: the list is outside input, so every
// malformed line is counted, never fatal.
class NameList
{
public:
    enum class MatchMode { startOfName, wholeName };

    struct Entry
    {
        QString oldName; // the current name as written in the list, cleaned
        QString newName;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    struct Match
    {
        qsizetype entryIndex = -1;
        // Characters of the file's key that the entry matched.
        qsizetype matchedLength = 0;
        // The same stretch measured in the file's name (form C, own letter case). The two
        // differ only where lower-casing changed a character's length ("İ" -> "i̇").
        qsizetype nameLength = 0;
    };

    struct Result
    {
        QHash<QUuid, QString> names;
        int unmatchedFileCount = 0;
        int unusedLineCount = 0;
        QList<QPair<QString, QString>> examples; // (file name, new name), in file order
        static Result empty() { return {}; }
    };

    struct File
    {
        QUuid id;
        QString name;
    };

    static constexpr int defaultExampleLimit = 3;

    QList<Entry> entries;
    int duplicateCount = 0;
    int unreadableCount = 0;
    int extraColumnCount = 0;
    QHash<QString, qsizetype> index; // key of each entry's old name -> position in entries

    // The raw value stored in the preferences, and back (exact text; anything else: none).
    static QString rawValue(MatchMode mode);
    static std::optional<MatchMode> matchModeFromRawValue(const QString &raw);
    static QString title(MatchMode mode);
    static QList<MatchMode> allMatchModes() { return {MatchMode::startOfName, MatchMode::wholeName}; }

    // Column titles that make a first line a header.
    static const QSet<QString> &headerWords();
    // Form C, then lower case: the key under which list names and file names meet.
    static QString key(const QString &name);

    // The text of a list file: UTF-16 with a byte-order mark; UTF-16 when any byte is zero,
    // big-endian when more zero bytes stand first in their pair than second, else
    // little-endian; UTF-8 when valid; else Windows-1252. Nothing when the bytes are not valid in
    // the encoding chosen.
    static std::optional<QString> decodeText(const QByteArray &bytes);
    static NameList parse(const QString &text);
    // The columns of one trimmed line: tab, arrow ("→", "->", "=>") or comma/semicolon
    // separated, each cleaned of white space and enclosing quotes.
    static QStringList columns(const QString &line);
    // Comma-separated fields with double-quote quoting ("" inside quotes is one quote).
    static QStringList csvFields(const QString &line, QChar separator);
    // Whether a name ends in an extension (1 to 6 characters, no space) that the type
    // database knows.
    static bool hasKnownExtension(const QString &name);

    std::optional<Match> match(const QString &fileName, MatchMode mode) const;
    std::optional<QString> newName(const QString &fileName, MatchMode mode) const;
    Result apply(const QList<File> &files, MatchMode mode, int exampleLimit = defaultExampleLimit) const;

private:
    QString newName(const QString &fileName, const Match &match) const;
};
