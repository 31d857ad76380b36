#pragma once

#include "engine/RenameRow.h"
#include "model/FileKind.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class FileItem;
class LocalizedSearch;

// The filter of the file list.
struct RowFilter
{
    QString text;             // as typed; only its trimmed form counts
    QSet<FileKind> kinds;     // empty: every kind passes
    QSet<QString> extensions; // lower case, no dot; empty: every extension passes
    // When present only these ids pass (an empty set lets nothing pass).
    std::optional<QSet<QUuid>> onlyIDs;

    // The search text without spaces and tabs at either end (line breaks stay).
    QString trimmedText() const;

    // Any criterion set: non-blank text, kinds, extensions, or an id restriction.
    bool isActive() const;

    // Whether a row passes: kind, extension, identifier, then the text in the old name or
    // else in the proposed name (the new name when none was proposed).
    bool matches(const RenameRow &row) const;
    // The same tests for a file and the name computed for it, while its row is being made.
    bool matches(const FileItem &item, const QString &proposedName) const;

    // The rows that pass, in their order; every row when the filter is inactive.
    QList<RenameRow> filter(const QList<RenameRow> &rows) const;

    bool operator==(const RowFilter &other) const = default;

    class Matcher;
};

// A filter ready to test many rows or files: the text search is set up once. Not safe to
// share between threads.
class RowFilter::Matcher
{
public:
    explicit Matcher(const RowFilter &filter);
    ~Matcher();

    bool matches(const RenameRow &row);
    bool matches(const FileItem &item, const QString &proposedName);

private:
    // The kind and extension tests, for filters that have them.
    bool passesFacets(const QString &path, bool isDirectory) const;
    bool passesRest(const QUuid &id, const QString &oldName, const QString &otherName);

    const RowFilter &m_filter;
    std::unique_ptr<LocalizedSearch> m_search; // absent when the text is blank
};
