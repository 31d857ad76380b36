#pragma once

#include "ai/ChatRequest.h"
#include "model/RenameSequence.h"
#include "session/AIServices.h"

#include <QString>

#include <functional>
#include <optional>

class LocalModelClient;

// Builds a renamer from a plain-English request through the local model. The model fills
// in a RenamerSpec, which becomes the renamer; it is asked at most twice, each time in a
// fresh conversation: greedily first and, after a failure, once more with a prompt that
// says so and a little randomness, so that the second answer can differ from the first.
namespace RenamerGeneration {

// Requests longer than this many user-perceived characters are cut.
constexpr qsizetype requestCharacterLimit = 2000;
constexpr int maximumResponseTokens = 1600;
constexpr int attemptLimit = 2;

// What is put in front of the request in the first and in the second attempt.
QString firstPrompt();
QString retryPrompt();
// The options of attempt 0 (greedy) and attempt 1 (the top 20 tokens, seed 0, 0.3).
ChatOptions options(int attempt);

// The request as the model gets it: trimmed, then cut to requestCharacterLimit whole
// graphemes. Empty: there is nothing to ask.
QString cutRequest(const QString &request);
// Attempt 0 or 1 on a cut request.
ChatRequest chatRequest(const RenamerAIGenerator &generator, const QString &cutRequest, int attempt);

// Asks the model and waits for the answers, so it belongs on a background thread. No
// renamer, with the reason, when the request is blank (nothing is sent), when `cancelled`
// says so (checked before each attempt and every 50 ms while one runs, which then aborts
// the request, without a second attempt) or when both attempts fail: an error, an answer
// that does not decode, or one that gives a renamer without actions. A server that does
// not answer, or goes silent, is not asked a second time. The last finding of
// availability is not consulted: the request itself finds out.
GeneratedRenamer generate(LocalModelClient &client, const RenamerAIGenerator &generator, const QString &request,
                          const std::function<bool()> &cancelled);

} // namespace RenamerGeneration
