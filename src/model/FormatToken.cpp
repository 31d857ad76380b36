#include "model/FormatToken.h"

#include "platform/Text.h"

bool FormatToken::operator==(const FormatToken &other) const
{
    return kind == other.kind && Text::canonicallyEqual(text, other.text);
}
