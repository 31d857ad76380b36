// The Rename command's wait for names still being computed. The batch that follows the
// wait is not built yet: reaching it is only counted.
#include "session/RenamePreviewViewModel.h"

#include <algorithm>

void RenamePreviewViewModel::rename()
{
    Step step(this);
    // The rows must reflect the last edit.
    flushPendingPreview();
    if (m_rows.isEmpty() || m_lastResult)
        return;
    if (isPreviewIncomplete()) {
        m_renameAfterPreview = true;
        requestLazyNames(m_rows.size(), true);
        return;
    }
    if (m_previewWorker || m_replanWorker) {
        m_renameAfterPreview = true;
        m_computeOverlayEnabled = true;
        updateLoadOverlay();
        return;
    }
    if (m_isBusy)
        return;
    if (std::any_of(m_rows.cbegin(), m_rows.cend(), [](const RenameRow &row) { return row.isNamePending; })) {
        recomputePreview(false);
        m_renameAfterPreview = true;
        requestLazyNames(m_rows.size(), true);
        return;
    }
    startRenameBatch();
}

void RenamePreviewViewModel::startRenameBatch()
{
    ++m_renameStartCount;
}
