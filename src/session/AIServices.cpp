#include "session/AIServices.h"

#include "session/AINameCache.h"

QString RenamerAIGenerator::defaultInstructions()
{
    return QStringLiteral(
        "You build file renamers. Turn the user's plain-English request into a short renamer name and an "
        "ordered list of rename actions.");
}

QString AINameGenerator::defaultInstructions()
{
    return QStringLiteral(
        "You name files by their content. Answer with one short, descriptive file name without an extension.");
}

QString AINameGenerator::defaultFolderInstructions()
{
    return QStringLiteral(
        "You name folders by what they hold. Answer with one short, descriptive folder name.");
}

std::shared_ptr<AINameCache> AIServices::makeNameCache() const
{
    return std::make_shared<AINameCache>(AINameCache::defaultStorePath());
}

AIServices::ListenerID AIServices::addAvailabilityListener(std::function<void()> listener)
{
    m_availabilityListeners.append({++m_lastListenerID, std::move(listener)});
    return m_lastListenerID;
}

void AIServices::removeAvailabilityListener(ListenerID id)
{
    m_availabilityListeners.removeIf([id](const auto &entry) { return entry.first == id; });
}

void AIServices::notifyAvailabilityChanged()
{
    // A listener may add or remove listeners; the ones present now are told.
    const auto listeners = m_availabilityListeners;
    for (const auto &entry : listeners)
        entry.second();
}
