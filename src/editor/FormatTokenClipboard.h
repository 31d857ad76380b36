#pragma once

#include "model/FormatToken.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QMimeData;

// How tokens travel through the clipboard and through drags inside a token field: a
// private type holding a JSON array of {"kind", "value"} objects, so that fields survive
// a copy from one format into another, and plain text of the joined texts for every
// other program.
namespace FormatTokenClipboard {

// "application/x-quorvantile.formattokens".
QString mimeType();

// Compact JSON, one object per token with "kind" ("literal" or "metadata") and "value".
QByteArray json(const Format &tokens);
// The tokens of private data: none unless it is an array of objects that each hold a
// text "kind" and a text "value". Kind "metadata" is a field; any other kind a literal.
std::optional<Format> fromJson(const QByteArray &data);

// The texts of the tokens joined: a literal's text, a field's bare name.
QString plainText(const Format &tokens);

// The private data and the plain text of `tokens`, and nothing else.
QMimeData *mimeData(const Format &tokens);
// What a paste or a drop inserts: the private tokens when they read well, else the plain
// text as one literal, else nothing.
Format tokensToInsert(const QMimeData *data);
// Whether a paste or a drop of `data` could insert anything.
bool canInsert(const QMimeData *data);

} // namespace FormatTokenClipboard
