// Choosing the renamer in use.
#include "session/RenamePreviewViewModel.h"

void RenamePreviewViewModel::selectRenamer(const std::optional<QString> &renamerID)
{
    Step step(this);
    if (renamerID && m_renamerJustUsed) {
        m_renamerJustUsed.reset();
        markChanged(JustUsedChange);
    }
    if (renamerID == m_selectedRenamerID)
        return;
    // A pending edit belongs to the renamer being left: write it before switching.
    flushPendingPersist();
    setSelectedRenamerID(renamerID);
    m_aiNamingSuppressed = false;
    recomputePreview(false);
}
