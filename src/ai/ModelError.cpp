/*
 * Reads one ModelError in two ways: as a line of text for a developer, and as the coarser
 * AIFailure for the user. The include of AIServices.h is needed because the header only
 * forward-declares AIFailure.
 */
#include "ai/ModelError.h"

#include "session/AIServices.h"

// The status is printed for `http` alone, and a non-empty detail follows any kind: status 500 with
// detail "busy" gives "HTTP status 500: busy".
QString ModelError::description() const
{
    QString text;
    switch (kind) {
    case Kind::cancelled: text = QStringLiteral("cancelled"); break;
    case Kind::unavailable: text = QStringLiteral("no language-model server"); break;
    case Kind::notLocal: text = QStringLiteral("the endpoint is not on this computer"); break;
    case Kind::modelNotReady: text = QStringLiteral("the model is still loading"); break;
    case Kind::http: text = QStringLiteral("HTTP status %1").arg(httpStatus); break;
    case Kind::truncated: text = QStringLiteral("the answer was cut at the token limit"); break;
    case Kind::decoding: text = QStringLiteral("the answer could not be read"); break;
    case Kind::timeout: text = QStringLiteral("the server stopped answering"); break;
    case Kind::interrupted: text = QStringLiteral("the answer ended early"); break;
    case Kind::tooLarge: text = QStringLiteral("the answer is too large"); break;
    }
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

AIFailure ModelError::failure() const
{
    // Ten kinds fold into fewer outcomes, so callers that must tell, say, `timeout` from
    // `interrupted` have to read `kind` itself.
    switch (kind) {
    case Kind::cancelled: return AIFailure::none;
    case Kind::notLocal: return AIFailure::notLocal;
    case Kind::unavailable:
    case Kind::modelNotReady: return AIFailure::notAnswering;
    case Kind::timeout:
    case Kind::interrupted: return AIFailure::gaveUp;
    case Kind::http:
    case Kind::tooLarge: return AIFailure::serverError;
    case Kind::truncated:
    case Kind::decoding: return AIFailure::unusableAnswer;
    }
    // Reached only if `kind` holds a value outside its enumerators.
    return AIFailure::serverError;
}
