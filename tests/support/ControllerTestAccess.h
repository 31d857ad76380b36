#pragma once

#include "session/RenamePreviewViewModel.h"

// The steps of the controller's own pipeline, which tests drive directly: assigning rows
// without a preview, the debounces, a preview at a chosen moment.
struct ControllerTestAccess
{
    static void setRows(RenamePreviewViewModel &model, const QList<RenameRow> &rows) { model.setRows(rows); }
    static void schedulePersist(RenamePreviewViewModel &model) { model.schedulePersist(); }
    static void persistNow(RenamePreviewViewModel &model) { model.persistNow(); }
    static void schedulePreview(RenamePreviewViewModel &model) { model.schedulePreview(); }
    static void recomputePreview(RenamePreviewViewModel &model, bool showOverlay = false)
    {
        model.recomputePreview(showOverlay);
    }
    // Shows a result as a batch would publish it, also one that real batches seldom give.
    static void setLastResult(RenamePreviewViewModel &model, std::optional<RenameResultSummary> summary)
    {
        RenamePreviewViewModel::Step step(&model);
        model.m_lastResult = std::move(summary);
        model.markChanged(RenamePreviewViewModel::ResultChange);
    }
    static void refreshAIRows(RenamePreviewViewModel &model, std::function<void()> done = {})
    {
        model.refreshAIRows(std::move(done));
    }
};
