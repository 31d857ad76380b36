// The preview. Until the preview pipeline exists a recomputation only starts a new
// generation (which makes any older result stale) over a list that has no rows.
#include "session/RenamePreviewViewModel.h"

void RenamePreviewViewModel::recomputePreview(bool showOverlay)
{
    Step step(this);
    m_computeOverlayEnabled = showOverlay;
    ++m_previewGeneration;
    markChanged(RowsChange);
}

void RenamePreviewViewModel::filterTextChanged(const QString &) {}

void RenamePreviewViewModel::adjustedOnlyChanged(bool) {}

void RenamePreviewViewModel::listFilterChanged(const std::optional<QSet<QUuid>> &) {}

void RenamePreviewViewModel::filterExtensionsChanged(const QSet<QString> &) {}
