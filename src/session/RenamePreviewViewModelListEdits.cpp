// Edits of the working list, files handed over by the system, and the preview pane's
// lookup. None of them touches a list whose files are moving or whose result is shown.
#include "session/RenamePreviewViewModel.h"

#include "platform/PathText.h"
#include "platform/Text.h"

void RenamePreviewViewModel::addFilesIfAllowed(const QList<QUrl> &urls, const std::optional<ScanOptions> &options)
{
    Step step(this);
    if (urls.isEmpty())
        return;
    if (m_isRenaming || m_undoWorker) {
        setStatusMessage(QStringLiteral("Wait for the current rename to finish, then try again."));
        return;
    }
    if (m_lastResult && m_lastResult->undoFailures > 0) {
        setStatusMessage(QStringLiteral(
            "Some files weren\u2019t restored yet. Retry Undo or close this rename, then add the files again."));
        return;
    }
    if (m_lastResult) {
        m_lastResult.reset();
        markChanged(ResultChange);
        clearFiles(true);
    }
    if (options)
        addURLs(urls, options->includeFolders, options->foldersOnly, options->includeSubfolders);
    else
        addFiles(urls);
}

void RenamePreviewViewModel::removeFiles(const QSet<QUuid> &ids)
{
    Step step(this);
    if (ids.isEmpty() || refusesListEdits())
        return;
    m_session.removeItems(ids);
    recomputePreview(false);
}

void RenamePreviewViewModel::renameRowInline(const std::optional<QString> &name, const QUuid &id)
{
    Step step(this);
    if (refusesListEdits())
        return;
    const QString text = name ? Text::trimmed(*name) : QString();
    m_session.setManualName(text.isEmpty() ? std::nullopt : std::optional<QString>(text), id);
    recomputePreview(false);
}

void RenamePreviewViewModel::resetNames(const QSet<QUuid> &ids)
{
    Step step(this);
    if (ids.isEmpty() || refusesListEdits())
        return;
    for (const QUuid &id : ids)
        m_session.setManualName(std::nullopt, id);
    recomputePreview(false);
}

void RenamePreviewViewModel::applyListNames(const QHash<QUuid, QString> &names)
{
    Step step(this);
    if (names.isEmpty() || refusesListEdits())
        return;
    m_session.setManualNames(names);
    // The list then shows exactly the matched files.
    setFilterAdjustedOnly(false);
    setFilterListIDs(QSet<QUuid>(names.keyBegin(), names.keyEnd()));
    recomputePreview(true);
}

QList<QPair<QUuid, QString>> RenamePreviewViewModel::fileNamesForList() const
{
    QList<QPair<QUuid, QString>> result;
    result.reserve(m_session.items.size());
    for (const FileItem &item : m_session.items)
        result.append({item.id, PathText::lastPathComponent(item.path())});
    return result;
}

std::optional<QPair<RenameRow, FileItem>> RenamePreviewViewModel::rowAndItem(const std::optional<QUuid> &id)
{
    if (!id || refusesListEdits())
        return std::nullopt;
    const auto row = indexWithHint(*id, m_visibleRows, m_previewedRowHint);
    const auto item = indexWithHint(*id, m_session.items, m_previewedItemHint);
    if (!row || !item)
        return std::nullopt;
    // The item as listed: its dates may be unread (isStatusLoaded), and whoever shows them
    // reads them on a copy off the window thread, as it loads the metadata.
    return QPair<RenameRow, FileItem>(m_visibleRows.at(*row), m_session.items.at(*item));
}
