#include "window/preview/QuickLookController.h"

#include "engine/FollowRenames.h"
#include "platform/NativePath.h"
#include "window/preview/PreviewWindow.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include <sys/stat.h>

namespace {

QList<QUrl> existingFiles(const QList<QUrl> &urls)
{
    QList<QUrl> kept;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        struct stat status;
        if (::stat(NativePath::fromUrl(url).constData(), &status) == 0)
            kept.append(url);
    }
    return kept;
}

// A path followed through the moves as the engine follows it. A path that is not valid
// UTF-8 is followed by its longest decodable folder and keeps the rest as bytes: no move
// names such a file, but its folders may move.
QList<QUrl> followedUrls(const QList<QUrl> &urls, const FileMoves &moves)
{
    QStringList texts;
    QList<QByteArray> tails;
    for (const QUrl &url : urls) {
        const QByteArray native = NativePath::fromUrl(url);
        const qsizetype cut = NativePath::decodableFolderLength(native);
        texts.append(QString::fromUtf8(native.left(cut)));
        tails.append(native.mid(cut));
    }
    const QStringList followed = QuickLook::followRenames(texts, moves);
    QList<QUrl> result = urls;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (followed.at(i) != texts.at(i))
            result[i] = NativePath::toUrl(followed.at(i).toUtf8() + tails.at(i));
    }
    return result;
}

class SharedControllerSink final : public MovedFilesSink
{
public:
    void filesMoved(const FileMoves &moves) override { QuickLookController::shared().followRenames(moves); }
};

} // namespace

QuickLookController &QuickLookController::shared()
{
    // Never destroyed: the window it may own is closed with the application.
    static auto *controller = new QuickLookController;
    return *controller;
}

std::shared_ptr<MovedFilesSink> QuickLookController::movedFilesSink()
{
    return std::make_shared<SharedControllerSink>();
}

void QuickLookController::show(const QList<QUrl> &urls)
{
    if (urls.isEmpty())
        return;
    const quint64 generation = ++m_generation;
    ++m_pending;
    auto *watcher = new QFutureWatcher<QList<QUrl>>(this);
    connect(watcher, &QFutureWatcher<QList<QUrl>>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        --m_pending;
        // A newer show wins over this one.
        if (generation == m_generation)
            apply(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(existingFiles, urls));
}

void QuickLookController::apply(const QList<QUrl> &existing)
{
    if (existing.isEmpty())
        return;
    m_urls = existing;
    emit urlsChanged();
    if (!m_window)
        m_window = new PreviewWindow;
    m_window->setUrls(m_urls, 0);
    if (!m_window->isVisible())
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void QuickLookController::followRenames(const FileMoves &moves)
{
    if (m_urls.isEmpty() || moves.isEmpty())
        return;
    const QList<QUrl> followed = followedUrls(m_urls, moves);
    if (followed == m_urls)
        return;
    m_urls = followed;
    emit urlsChanged();
    if (m_window && m_window->isVisible())
        m_window->setUrls(m_urls, m_window->currentIndex());
}
