/*
 * Turns a dragged sidebar item into MIME data and back. Sending runs from toMimeData through
 * payload, with the process token set beside it. Receiving runs through isOwnDrag first, and the
 * payload is parsed only when the token matches.
 */
#include "window/sidebar/SidebarDragItem.h"

#include "platform/AppIdentity.h"

#include <QMimeData>
#include <QRandomGenerator>
#include <QStringDecoder>

namespace {

const QString renamerPrefix = QStringLiteral("renamer:");
const QString folderPrefix = QStringLiteral("folder:");

} // namespace

QByteArray SidebarDragItem::payload() const
{
    return ((kind == Kind::renamer ? renamerPrefix : folderPrefix) + id).toUtf8();
}

std::optional<SidebarDragItem> SidebarDragItem::fromPayload(const QByteArray &payload)
{
    // Stateless makes a UTF-8 sequence cut off at the end an error at once, not a remainder kept
    // for a next call. The decoding itself runs as the result becomes a QString, so hasError has
    // to be asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(payload);
    if (decoder.hasError())
        return std::nullopt;
    if (text.startsWith(renamerPrefix))
        return renamer(text.mid(renamerPrefix.size()));
    if (text.startsWith(folderPrefix))
        return folder(text.mid(folderPrefix.size()));
    return std::nullopt;
}

QString SidebarDragItem::mimeType()
{
    return AppIdentity::privateMimeType(QStringLiteral("sidebar-item"));
}

QString SidebarDragItem::tokenMimeType()
{
    return AppIdentity::privateMimeType(QStringLiteral("sidebar-item-token"));
}

QByteArray SidebarDragItem::processToken()
{
    // Made once, thread-safely, on first use.
    static const QByteArray token = [] {
        QByteArray bytes(16, Qt::Uninitialized);
        // The 16 bytes are filled as four 32-bit numbers; toHex then makes 32 characters of them.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        return bytes.toHex();
    }();
    return token;
}

QMimeData *SidebarDragItem::toMimeData() const
{
    // The caller owns the result until it hands it on, as SidebarTree does with
    // QDrag::setMimeData.
    auto *data = new QMimeData;
    data->setData(mimeType(), payload());
    data->setData(tokenMimeType(), processToken());
    return data;
}

bool SidebarDragItem::isOwnDrag(const QMimeData *data)
{
    // Data without the token format yields an empty array, which cannot equal the 32 characters.
    return data && data->hasFormat(mimeType()) && data->data(tokenMimeType()) == processToken();
}

std::optional<SidebarDragItem> SidebarDragItem::fromMimeData(const QMimeData *data)
{
    if (!isOwnDrag(data))
        return std::nullopt;
    return fromPayload(data->data(mimeType()));
}
