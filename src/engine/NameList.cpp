#include "engine/NameList.h"

#include "platform/PathText.h"
#include "platform/Text.h"
#include "platform/TextDecoding.h"
#include "platform/UniformType.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr char16_t byteOrderMark = 0xFEFF;

std::optional<QString> decodeStrictly(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    // Half a code unit at the end is not text; Qt's decoder would wait for more input.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    auto text = decodeStrictly(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE, bytes);
    // Qt passes unpaired surrogates through; they are not text and could not become a
    // file name, so they make the data undecodable like any other bad sequence.
    if (text) {
        for (qsizetype i = 0; i < text->size(); ++i) {
            const QChar c = text->at(i);
            if (c.isHighSurrogate() && i + 1 < text->size() && text->at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                return std::nullopt;
        }
    }
    return text;
}

// UTF-16 without a byte-order mark: a list is mostly Latin letters, digits and punctuation,
// whose high byte is zero. That byte comes first in big-endian text and second in
// little-endian text; little-endian wins a tie.
bool looksBigEndian(QByteArrayView bytes)
{
    qsizetype zeroFirst = 0;
    qsizetype zeroSecond = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        zeroFirst += bytes[i] == 0;
        zeroSecond += bytes[i + 1] == 0;
    }
    return zeroFirst > zeroSecond;
}

bool isListNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isListNewline(text.at(i))) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

QString cleanColumn(const QString &column)
{
    QString text = Text::trimmed(column);
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = Text::trimmed(text.mid(1, text.size() - 2));
    return text;
}

char32_t scalarAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

// A file name in form C with its key, and where each key offset falls in the name.
struct KeyedName
{
    QString name;
    QString key;
    // nameOffset[k] is the name offset that key offset k corresponds to, or -1 where k
    // falls inside the lower-case expansion of one character. Empty when the two have the
    // same length, which is nearly always: then every offset maps to itself.
    QList<qsizetype> nameOffset;

    explicit KeyedName(const QString &fileName)
        : name(Text::nfc(fileName))
        , key(Text::lower(name))
    {
        if (key.size() == name.size())
            return;
        // Lower-casing is one scalar at a time, so the key is the concatenation of each
        // scalar's own mapping; rebuild it piece by piece to know the seams.
        nameOffset.reserve(key.size() + 1);
        for (qsizetype i = 0; i < name.size();) {
            const qsizetype width = scalarAt(name, i) > 0xFFFF ? 2 : 1;
            const QString piece = Text::lower(name.mid(i, width));
            nameOffset.append(i);
            for (qsizetype k = 1; k < piece.size(); ++k)
                nameOffset.append(-1);
            i += width;
        }
        nameOffset.append(name.size());
    }

    qsizetype nameOffsetAt(qsizetype keyOffset) const
    {
        return nameOffset.isEmpty() ? keyOffset : nameOffset.value(keyOffset, -1);
    }
};

} // namespace

QString NameList::rawValue(MatchMode mode)
{
    return mode == MatchMode::wholeName ? QStringLiteral("wholeName") : QStringLiteral("startOfName");
}

std::optional<NameList::MatchMode> NameList::matchModeFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("startOfName"))
        return MatchMode::startOfName;
    if (raw == QLatin1String("wholeName"))
        return MatchMode::wholeName;
    return std::nullopt;
}

QString NameList::title(MatchMode mode)
{
    return mode == MatchMode::wholeName ? QStringLiteral("Whole name") : QStringLiteral("Start of name");
}

const QSet<QString> &NameList::headerWords()
{
    static const QSet<QString> words = {
        QStringLiteral("old"),      QStringLiteral("old name"),      QStringLiteral("current"),
        QStringLiteral("current name"), QStringLiteral("original"),  QStringLiteral("original name"),
        QStringLiteral("from"),     QStringLiteral("file"),          QStringLiteral("file name"),
        QStringLiteral("filename"), QStringLiteral("name"),          QStringLiteral("new"),
        QStringLiteral("new name"), QStringLiteral("to"),            QStringLiteral("rename to"),
        QStringLiteral("new file name"), QStringLiteral("new filename"),
    };
    return words;
}

QString NameList::key(const QString &name)
{
    return Text::lower(Text::nfc(name));
}

std::optional<QString> NameList::decodeText(const QByteArray &bytes)
{
    std::optional<QString> text;
    const auto b0 = bytes.size() >= 2 ? static_cast<unsigned char>(bytes[0]) : 0;
    const auto b1 = bytes.size() >= 2 ? static_cast<unsigned char>(bytes[1]) : 0;
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF))
        text = decodeUtf16(QByteArrayView(bytes).sliced(2), b0 == 0xFE);
    else if (bytes.contains('\0'))
        text = decodeUtf16(bytes, looksBigEndian(bytes));
    else if (auto utf8 = decodeStrictly(QStringConverter::Utf8, bytes))
        text = std::move(utf8);
    else
        text = TextDecoding::windows1252(bytes);
    if (text && text->startsWith(QChar(byteOrderMark)))
        text->remove(0, 1);
    return text;
}

QStringList NameList::csvFields(const QString &line, QChar separator)
{
    QStringList fields;
    QString field;
    bool quoting = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            if (quoting && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field.append(u'"');
                ++i;
            } else {
                quoting = !quoting;
            }
        } else if (c == separator && !quoting) {
            fields.append(field);
            field.clear();
        } else {
            field.append(c);
        }
    }
    fields.append(field);
    return fields;
}

QStringList NameList::columns(const QString &line)
{
    QStringList parts;
    bool split = false;
    if (line.contains(u'\t')) {
        parts = line.split(u'\t');
        split = true;
    } else {
        static const QString arrows[] = {QStringLiteral("\u2192"), QStringLiteral("->"), QStringLiteral("=>")};
        for (const QString &arrow : arrows) {
            const qsizetype at = line.indexOf(arrow);
            if (at < 0)
                continue;
            // "Smith, J -> x" is a comma-separated line that happens to hold an arrow.
            const QStringView before = QStringView(line).left(at);
            if (!before.contains(u',') && !before.contains(u';')) {
                parts = line.split(arrow);
                split = true;
            }
            break;
        }
    }
    if (!split)
        parts = csvFields(line, line.contains(u';') ? QChar(u';') : QChar(u','));

    for (QString &part : parts)
        part = cleanColumn(part);
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

NameList NameList::parse(const QString &text)
{
    NameList list;
    bool headerChance = true;
    for (const QString &rawLine : splitLines(text)) {
        const QString line = Text::trimmed(rawLine);
        if (line.isEmpty())
            continue;
        const QStringList cols = columns(line);
        if (cols.size() < 2) {
            ++list.unreadableCount;
            headerChance = false;
            continue;
        }
        if (headerChance) {
            headerChance = false;
            if (headerWords().contains(Text::lower(cols[0])) && headerWords().contains(Text::lower(cols[1])))
                continue;
        }
        QString oldName = cols[0];
        if (oldName.contains(u'/'))
            oldName = PathText::lastPathComponent(oldName);
        QString newName = cols[1];
        if (newName.startsWith(u'/') || newName.startsWith(QLatin1String("~/")))
            newName = PathText::lastPathComponent(newName);
        if (oldName.isEmpty() || newName.isEmpty()) {
            ++list.unreadableCount;
            continue;
        }
        if (cols.size() > 2)
            ++list.extraColumnCount;
        const QString k = key(oldName);
        if (list.index.contains(k)) {
            ++list.duplicateCount;
            continue;
        }
        list.index.insert(k, list.entries.size());
        list.entries.append({oldName, newName});
    }
    return list;
}

bool NameList::hasKnownExtension(const QString &name)
{
    const QString extension = PathText::pathExtension(name);
    if (extension.isEmpty() || extension.size() > 6 || extension.contains(u' '))
        return false;
    return UniformType::forExtension(Text::lower(extension)).known;
}

std::optional<NameList::Match> NameList::match(const QString &fileName, MatchMode mode) const
{
    if (fileName.isEmpty() || entries.isEmpty())
        return std::nullopt;
    const KeyedName keyed(fileName);
    const QString &k = keyed.key;
    if (const auto found = index.constFind(k); found != index.constEnd())
        return Match{*found, k.size(), keyed.name.size()};

    if (mode == MatchMode::wholeName) {
        const QString stem = PathText::deletingPathExtension(k);
        if (stem.isEmpty() || stem == k)
            return std::nullopt;
        const qsizetype nameLength = keyed.nameOffsetAt(stem.size());
        const auto found = index.constFind(stem);
        if (found == index.constEnd() || nameLength < 0)
            return std::nullopt;
        return Match{*found, stem.size(), nameLength};
    }

    // Start of name: the longest start that ends where a word ends. The start must end
    // between two user-perceived characters: a combining mark or vowel sign after it (as in
    // "n̈" or "कि") is part of the character before, not a word boundary.
    // The boundaries are found only when some start is an entry's key.
    std::optional<QList<qsizetype>> boundaries;
    for (qsizetype length = k.size() - 1; length >= 1; --length) {
        const QChar next = k.at(length);
        if (next.isLowSurrogate() || QChar::isLetterOrNumber(scalarAt(k, length)))
            continue;
        const qsizetype nameLength = keyed.nameOffsetAt(length);
        if (nameLength < 0)
            continue;
        const auto found = index.constFind(k.left(length));
        if (found == index.constEnd())
            continue;
        if (!boundaries)
            boundaries = Text::graphemeBoundaries(k);
        if (std::binary_search(boundaries->cbegin(), boundaries->cend(), length))
            return Match{*found, length, nameLength};
    }
    return std::nullopt;
}

QString NameList::newName(const QString &fileName, const Match &match) const
{
    const QString &replacement = entries.at(match.entryIndex).newName;
    const QString remainder = Text::nfc(fileName).mid(match.nameLength);
    const QString extension = PathText::pathExtension(fileName);
    if (!remainder.isEmpty()
        && (extension.isEmpty() || !Text::caseInsensitiveEqual(remainder, QLatin1Char('.') + extension)))
        return replacement + remainder;
    if (extension.isEmpty() || hasKnownExtension(replacement))
        return replacement;
    return replacement + QLatin1Char('.') + extension;
}

std::optional<QString> NameList::newName(const QString &fileName, MatchMode mode) const
{
    const auto found = match(fileName, mode);
    if (!found)
        return std::nullopt;
    return newName(fileName, *found);
}

NameList::Result NameList::apply(const QList<File> &files, MatchMode mode, int exampleLimit) const
{
    Result result;
    QSet<qsizetype> used;
    for (const File &file : files) {
        const auto found = match(file.name, mode);
        if (!found) {
            ++result.unmatchedFileCount;
            continue;
        }
        const QString name = newName(file.name, *found);
        result.names.insert(file.id, name);
        used.insert(found->entryIndex);
        if (result.examples.size() < exampleLimit)
            result.examples.append({file.name, name});
    }
    result.unusedLineCount = int(entries.size() - used.size());
    return result;
}
