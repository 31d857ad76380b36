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
    bool available = true;
    // Renamer requests wait here until the test answers them.
    QList<std::function<void(std::optional<RenameSequence>)>> pendingRenamerRequests;
    QStringList renamerRequests;

    // Names by file name; a file not listed gets no name from the model.
    QHash<QString, QString> names;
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
    void generateRenamer(const RenamerAIGenerator &, const QString &request,
                         std::function<void(std::optional<RenameSequence>)> done) override
    {
        renamerRequests.append(request);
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
    std::optional<QString> generateName(const ContentSignals &content, const CancelToken &) override
    {
        QMutexLocker lock(&m_mutex);
        m_asked.append(content.fileName);
        const auto it = names.constFind(content.fileName);
        return it == names.constEnd() ? std::nullopt : std::optional<QString>(*it);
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
