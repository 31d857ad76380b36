#pragma once

#include "session/AINameCache.h"
#include "session/AIServices.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <atomic>

// A language model for tests. Safe for concurrent use like the real services: the
// naming requests call it from background threads.
class FakeAIServices final : public AIServices
{
public:
    std::atomic_bool available = true;
    // Renamer requests wait here until the test answers them; while not available they
    // fail at once, as a request to a server that is not there does.
    QList<std::function<void(GeneratedRenamer)>> pendingRenamerRequests;
    QStringList renamerRequests;

    // Names by file name; a file not listed gets no usable name from the model, or fails
    // as listed in `failures`. While not available every request fails: nothing answers.
    QHash<QString, QString> names;
    QHash<QString, AIFailure> failures;
    // The configured server, when it is refused for not being on this computer.
    QString refused;
    // What recheckAvailability finds.
    std::function<bool()> recheck;
    int rechecks = 0;
    // A memory-only cache that counts its saves.
    class CountingCache final : public AINameCache
    {
    public:
        CountingCache() : AINameCache(std::nullopt) {}
        std::atomic_int saves = 0;
        void save() override
        {
            ++saves;
            AINameCache::save();
        }
    };
    std::shared_ptr<CountingCache> cache = std::make_shared<CountingCache>();

    bool isAvailable() const override { return available; }
    QString refusedEndpoint() const override { return refused; }
    void recheckAvailability(std::function<void(bool)> done) override
    {
        ++rechecks;
        if (recheck)
            available = recheck();
        done(available);
    }
    void generateRenamer(const RenamerAIGenerator &, const QString &request,
                         std::function<void(GeneratedRenamer)> done) override
    {
        renamerRequests.append(request);
        if (!available) {
            done(GeneratedRenamer::failed(AIFailure::notAnswering));
            return;
        }
        pendingRenamerRequests.append(std::move(done));
    }
    ContentSignals extract(const QUrl &url, const CancelToken &) override
    {
        QMutexLocker lock(&m_mutex);
        m_extracted.append(url.fileName());
        ContentSignals content;
        content.fileName = url.fileName();
        return content;
    }
    GeneratedName generateName(const ContentSignals &content, const CancelToken &) override
    {
        QMutexLocker lock(&m_mutex);
        m_asked.append(content.fileName);
        if (!available)
            return GeneratedName::failed(AIFailure::notAnswering);
        if (const auto failure = failures.constFind(content.fileName); failure != failures.constEnd())
            return GeneratedName::failed(*failure);
        const auto it = names.constFind(content.fileName);
        return it == names.constEnd() ? GeneratedName(std::nullopt) : GeneratedName(*it);
    }
    // How often the controller asked for its cache (it reads a file in the real services).
    mutable std::atomic_int cachesMade = 0;
    std::shared_ptr<AINameCache> makeNameCache() const override
    {
        ++cachesMade;
        return cache;
    }

    QStringList extracted() const
    {
        QMutexLocker lock(&m_mutex);
        return m_extracted;
    }
    QStringList asked() const
    {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_extracted;
    QStringList m_asked;
};
