/*
 * Carries an action's id through drag and drop as UTF-8 text under a private MIME type, and reads
 * it back as an id or nothing.
 */
#include "editor/ActionDrag.h"

#include "platform/AppIdentity.h"

#include <QMimeData>
#include <QStringDecoder>

namespace ActionDrag {

QString mimeType()
{
    static const QString type = AppIdentity::privateMimeType(QStringLiteral("action"));
    return type;
}

QMimeData *mimeData(const QUuid &id)
{
    auto *data = new QMimeData;
    data->setData(mimeType(), id.toString(QUuid::WithoutBraces).toUpper().toUtf8());
    return data;
}

std::optional<QUuid> actionID(const QMimeData *data)
{
    if (!data || !data->hasFormat(mimeType()))
        return std::nullopt;
    const QByteArray bytes = data->data(mimeType());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // Bytes that are not valid UTF-8 are refused before the id is parsed.
    if (decoder.hasError())
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

bool accepts(const QMimeData *data, bool fromOwnProcess)
{
    // Looks only at the format; a malformed id passes here and shows up in actionID.
    return fromOwnProcess && data && data->hasFormat(mimeType());
}

} // namespace ActionDrag
