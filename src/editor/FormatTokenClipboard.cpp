/*
 * Turns format tokens into clipboard data and back. mimeData writes the tokens twice, as private
 * JSON and as plain text; tokensToInsert prefers the JSON and falls back to the text. fromJson
 * accepts or rejects the data as a whole, so a paste doesn't insert part of a damaged list.
 */
#include "editor/FormatTokenClipboard.h"

#include "platform/AppIdentity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

namespace FormatTokenClipboard {

namespace {

// Shared by json and fromJson, so that writer and reader agree on the names.
const QString kindKey = QStringLiteral("kind");
const QString valueKey = QStringLiteral("value");

} // namespace

QString mimeType()
{
    static const QString type = AppIdentity::privateMimeType(QStringLiteral("formattokens"));
    return type;
}

QByteArray json(const Format &tokens)
{
    QJsonArray array;
    for (const FormatToken &token : tokens) {
        // QJsonObject writes its members sorted by name, which is the order wanted:
        // "kind" before "value".
        array.append(QJsonObject{{kindKey, token.isMetadata() ? QStringLiteral("metadata") : QStringLiteral("literal")},
                                 {valueKey, token.text}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<Format> fromJson(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    Format tokens;
    for (const QJsonValue &element : document.array()) {
        // For an element that isn't an object, toObject gives an empty one, so the lookups yield
        // undefined values and the test below rejects it.
        const QJsonObject object = element.toObject();
        const QJsonValue kind = object.value(kindKey);
        const QJsonValue value = object.value(valueKey);
        if (!element.isObject() || !kind.isString() || !value.isString())
            return std::nullopt;
        tokens.append(kind.toString() == QLatin1String("metadata") ? FormatToken::metadata(value.toString())
                                                                    : FormatToken::literal(value.toString()));
    }
    return tokens;
}

// A literal "IMG_" followed by a field named "Date" gives "IMG_Date".
QString plainText(const Format &tokens)
{
    QString text;
    for (const FormatToken &token : tokens)
        text += token.text;
    return text;
}

QMimeData *mimeData(const Format &tokens)
{
    // Created without a parent, so the caller takes ownership.
    auto *data = new QMimeData;
    data->setData(mimeType(), json(tokens));
    data->setText(plainText(tokens));
    return data;
}

Format tokensToInsert(const QMimeData *data)
{
    if (!data)
        return {};
    if (data->hasFormat(mimeType())) {
        // An empty array reads well and gives an empty format; the plain text isn't tried then.
        if (std::optional<Format> tokens = fromJson(data->data(mimeType())))
            return *tokens;
    }
    // Only the plain text: rich text pastes as its text.
    const QString text = data->hasText() ? data->text() : QString();
    if (text.isEmpty())
        return {};
    return {FormatToken::literal(text)};
}

bool canInsert(const QMimeData *data)
{
    // Looks at the offered types without parsing the data, so true doesn't promise that
    // tokensToInsert returns tokens.
    return data && (data->hasFormat(mimeType()) || data->hasText());
}

} // namespace FormatTokenClipboard
