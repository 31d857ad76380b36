/*
 * Turns a typed rename request into a renamer by asking the local model and checking what comes
 * back. The request is cut once; each pass of a loop then builds a chat request from the cut text
 * and the attempt number, sends it, and sorts the outcome into renamer, failed or cancelled. Only
 * a failure that does not point at the server leads to another pass. No state is kept between
 * calls.
 */
#include "ai/RenamerGeneration.h"

#include "ai/LocalModelClient.h"
#include "ai/RenamerSpec.h"
#include "platform/Text.h"

namespace RenamerGeneration {

namespace {

enum class AttemptEnd { renamer, failed, cancelled };

// The default value is a failure with an empty answer; `ask` returns it as `{}` when the reply
// does not decode or gives no actions.
struct AttemptResult
{
    AttemptEnd end = AttemptEnd::failed;
    GeneratedRenamer answer;
};

AttemptResult ask(LocalModelClient &client, const ChatRequest &request, const std::function<bool()> &cancelled)
{
    const ModelOutcome outcome = client.send(request).resultUnless(cancelled);
    if (outcome.error) {
        // Cancelled by us or by the client shutting down: the caller is going away, so a
        // second attempt would only be cancelled too.
        if (outcome.error->kind == ModelError::Kind::cancelled)
            return {AttemptEnd::cancelled, std::nullopt};
        // The model's own failure travels with the result because `generate` reads it to decide
        // whether another attempt makes sense.
        return {AttemptEnd::failed, GeneratedRenamer::failed(outcome.error->failure())};
    }
    const std::optional<RenamerSpec> spec = RenamerSpec::fromGeneratedContent(outcome.content);
    if (!spec)
        return {};
    RenameSequence renamer = spec->makeRenamer();
    if (renamer.actions.isEmpty())
        return {};
    return {AttemptEnd::renamer, std::move(renamer)};
}

} // namespace

QString firstPrompt()
{
    return QStringLiteral("User rename request:\n");
}

QString retryPrompt()
{
    return QStringLiteral("Compile this request again. The previous result failed validation; include every explicitly "
                          "requested supported operation and no others:\n");
}

// Any attempt number other than 0 gets the random options; the response limit is the same for
// both.
ChatOptions options(int attempt)
{
    if (attempt == 0)
        return ChatOptions::greedy(maximumResponseTokens);
    return ChatOptions::random(20, 0, 0.3, maximumResponseTokens);
}

QString cutRequest(const QString &request)
{
    return Text::graphemePrefix(Text::trimmed(request), requestCharacterLimit);
}

ChatRequest chatRequest(const RenamerAIGenerator &generator, const QString &cutRequest, int attempt)
{
    ChatRequest request;
    request.instructions = generator.instructions;
    request.schemaName = RenamerSpec::schemaName();
    request.schema = RenamerSpec::generationSchema();
    request.prompt = (attempt == 0 ? firstPrompt() : retryPrompt()) + cutRequest;
    request.includeSchemaInPrompt = true;
    request.options = options(attempt);
    request.timeout = ModelTimeout::renamer;
    return request;
}

GeneratedRenamer generate(LocalModelClient &client, const RenamerAIGenerator &generator, const QString &request,
                          const std::function<bool()> &cancelled)
{
    const QString cut = cutRequest(request);
    if (cut.isEmpty())
        return std::nullopt;
    GeneratedRenamer last;
    for (int attempt = 0; attempt < attemptLimit; ++attempt) {
        if (cancelled())
            return std::nullopt;
        AttemptResult result = ask(client, chatRequest(generator, cut, attempt), cancelled);
        // A renamer and a cancellation both leave the loop here, the latter with an empty answer.
        if (result.end != AttemptEnd::failed)
            return std::move(result.answer);
        // Each failure replaces the one before, so after two failed attempts the caller sees the
        // outcome of the second.
        last = std::move(result.answer);
        // A server that does not answer, or stopped answering, would not do better at once.
        if (tellsOfTheServer(last.failure))
            break;
    }
    return last;
}

} // namespace RenamerGeneration
