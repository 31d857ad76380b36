#include "session/AIServices.h"

#include "session/AINameCache.h"

QString RenamerAIGenerator::defaultInstructions()
{
    return QStringLiteral(
        "You build file renamers. Turn the user's plain-English request into a short renamer name and an "
        "ordered list of rename actions.");
}

std::shared_ptr<AINameCache> AIServices::makeNameCache() const
{
    return std::make_shared<AINameCache>(AINameCache::defaultStorePath());
}
