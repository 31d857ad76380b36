/*
 * Connects the sheet to the view's model through a function, so the sheet needs no knowledge of
 * the model.
 */
#include "AIAssistPresenter.h"

#include "AIAssistSheet.h"
#include "session/RenamePreviewViewModel.h"
#include "window/RenamerView.h"

#include <QPointer>

namespace AIAssistPresenter {

QDialog *makeSheet(RenamerView &view)
{
    if (!view.model().isAIAvailable())
        return nullptr;
    QPointer<RenamePreviewViewModel> model(&view.model());
    return new AIAssistSheet(
        [model](const QString &text, AIAssistSheet::Done done) {
            // With the model gone, the sheet still needs an answer, or it would stay in its
            // working state.
            if (!model) {
                done(AIFailure::notAnswering);
                return;
            }
            model->createRenamerWithAI(text, std::move(done));
        },
        &view);
}

} // namespace AIAssistPresenter
