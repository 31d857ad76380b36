/*
 * Supplies the default instructions for turning a renaming request into schema fields, creates the
 * cache of generated names, and keeps the list of availability listeners. Each listener is stored
 * as a pair of id and callback: adding returns the id, removing takes it back, and notifying runs
 * the callbacks in the order they were added.
 */
#include "session/AIServices.h"

#include "session/AINameCache.h"

QString RenamerAIGenerator::defaultInstructions()
{
    // The names in it are the schema's property and case names (RenamerSpec); the runs of
    // three spaces in the rule on contentBasedName belong to the text.
    return QStringLiteral(
        "You are a compiler for a Linux file-renaming app. Convert only the user's request into the provided schema.\n"
        "\n"
        "Rules:\n"
        "- Set an optional operation only when the user asks for it. Never invent extra operations.\n"
        "- File name means the name without its extension unless the user explicitly says otherwise.\n"
        "- Preserve exact literal spelling, punctuation, and capitalization in prefixes, suffixes, find text, and replacements.\n"
        "- Use findReplace for specific text. Use spaceReplacement only for spaces.\n"
        "- \"remove/delete the word X\" means find X and replace it with an empty string.\n"
        "- \"number\", \"counter\", or \"index\" means sequence. Use defaults start 1, step 1, digits 3 when unspecified.\n"
        "- A leading number/date is prefix placement; a trailing one is suffix placement.\n"
        "- Use addPrefix/addSuffix for literal text, never for a sequence or date.\n"
        "- contentBasedName renames each file to an AI-generated description of its   content. Set it only when the user asks to name files by their content, by   what they are/contain, or asks for \"descriptive names\". It replaces the whole   name, so do not also set findReplace or addPrefix for the same request.\n"
        "- Leave every unrelated optional field null.\n"
        "\n"
        "Examples:\n"
        "- \"convert to lowercase\" => caseChange lowercase for nameOnly; all other operations null.\n"
        "- \"replace spaces with underscores and make it lowercase\" => spaceReplacement \"_\" and lowercase.\n"
        "- \"remove spaces\" => spaceReplacement with an empty replacement.\n"
        "- \"put INV- in front and a 4-digit number at the end starting at 10\" => prefix \"INV-\" and suffix sequence, digits 4, start 10, step 1.\n"
        "- \"remove DRAFT case-sensitively\" => findReplace find \"DRAFT\", replacement empty, caseSensitive true.\n"
        "- \"change the extension to jpg\" => setExtension \"jpg\".\n"
        "- \"remove 3 characters from the end\" => removeCharacters count 3, position 1, fromEnd true.\n"
        "- \"give each file a descriptive name based on its content\" => contentBasedName enabled; everything else null.\n"
        "- \"name files by what they contain and add a number at the end\" => contentBasedName enabled and suffix sequence.");
}

// Each call builds a separate cache that reads the stored file at once, so callers that should see
// each other's new names must share one pointer. Without a default path the cache still works in
// memory, and its save does nothing.
std::shared_ptr<AINameCache> AIServices::makeNameCache() const
{
    return std::make_shared<AINameCache>(AINameCache::defaultStorePath());
}

AIServices::ListenerID AIServices::addAvailabilityListener(std::function<void()> listener)
{
    // The counter is only ever raised here, so the id of a removed listener is not handed to a
    // later one.
    m_availabilityListeners.append({++m_lastListenerID, std::move(listener)});
    return m_lastListenerID;
}

void AIServices::removeAvailabilityListener(ListenerID id)
{
    // An id that is unknown or already removed matches no entry and leaves the list as it is.
    m_availabilityListeners.removeIf([id](const auto &entry) { return entry.first == id; });
}

void AIServices::notifyAvailabilityChanged()
{
    // A listener may add or remove listeners; the ones present now are told.
    const auto listeners = m_availabilityListeners;
    // Runs over the copy, so if the first listener removes the second, the second is still called
    // once in this round and what it captured must still be alive. One added during the round
    // first hears of the next change.
    for (const auto &entry : listeners)
        entry.second();
}
