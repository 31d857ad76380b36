// Editing the actions of the selected renamer. Adding, removing and moving save and
// preview at once; field edits arrive at typing speed and are saved after 1.0 s and
// previewed after 0.25 s of quiet.
#include "session/RenamePreviewViewModel.h"

#include "platform/Text.h"

#include <QPointer>

void RenamePreviewViewModel::addAction(RenameActionType type)
{
    Step step(this);
    RenameSequence *renamer = m_selectedRenamerID ? findRenamerMutable(*m_selectedRenamerID) : nullptr;
    if (!renamer)
        return;
    renamer->actions.append(RenameAction::makeAction(type));
    markChanged(RenamersChange);
    persistNow();
    recomputePreview(false);
}

RenamePreviewViewModel::ActionBinding RenamePreviewViewModel::actionBinding(const QString &renamerID,
                                                                            const QUuid &actionID)
{
    QPointer<RenamePreviewViewModel> self(this);
    ActionBinding binding;
    // Where the action stood when last read: a card reads its action again at every change
    // of the renamer, so that a long renamer's cards together read in linear time.
    auto hint = std::make_shared<qsizetype>(0);
    binding.get = [self, renamerID, actionID, hint]() -> RenameAction {
        if (self) {
            if (const RenameSequence *renamer = self->findRenamer(renamerID)) {
                if (const std::optional<qsizetype> at = indexWithHint(actionID, renamer->actions, *hint))
                    return renamer->actions.at(*at);
            }
        }
        // A card that is going away may still read once.
        return RenameAction::makeAction(RenameActionType::replace);
    };
    binding.set = [self, renamerID, actionID](const RenameAction &action) {
        if (!self)
            return;
        // Only the selected renamer is edited through its cards; a late write from a card
        // of the renamer just left is dropped.
        if (!self->m_selectedRenamerID || !Text::canonicallyEqual(*self->m_selectedRenamerID, renamerID))
            return;
        self->setAction(renamerID, actionID, action);
    };
    return binding;
}

void RenamePreviewViewModel::setAction(const QString &renamerID, const QUuid &actionID, const RenameAction &edited)
{
    Step step(this);
    const RenameAction action = edited.withoutNulCharacters();
    RenameSequence *renamer = findRenamerMutable(renamerID);
    if (!renamer)
        return;
    const auto it = std::find_if(renamer->actions.begin(), renamer->actions.end(),
                                 [&](const RenameAction &a) { return a.id == actionID; });
    if (it == renamer->actions.end())
        return;
    // Equality ignores the id: a card writing back what it read schedules nothing.
    if (*it == action)
        return;
    *it = action;
    markChanged(RenamersChange);
    // The preview waits for the typing to pause; a Rename waiting for the names of the
    // renamer as it was ends now.
    forgetWaitingRename();
    schedulePersist();
    schedulePreview();
}

void RenamePreviewViewModel::removeAction(const QUuid &actionID)
{
    Step step(this);
    RenameSequence *renamer = m_selectedRenamerID ? findRenamerMutable(*m_selectedRenamerID) : nullptr;
    if (!renamer)
        return;
    if (renamer->actions.removeIf([&](const RenameAction &a) { return a.id == actionID; }) > 0)
        markChanged(RenamersChange);
    persistNow();
    recomputePreview(false);
}

void RenamePreviewViewModel::moveAction(const QUuid &actionID, qsizetype offset)
{
    Step step(this);
    RenameSequence *renamer = m_selectedRenamerID ? findRenamerMutable(*m_selectedRenamerID) : nullptr;
    if (!renamer)
        return;
    QList<RenameAction> &actions = renamer->actions;
    const auto it =
        std::find_if(actions.cbegin(), actions.cend(), [&](const RenameAction &a) { return a.id == actionID; });
    if (it != actions.cend()) {
        const qsizetype from = it - actions.cbegin();
        const qsizetype destination = std::clamp<qsizetype>(offset, 0, actions.size());
        // An insertion point past the action counts the action itself, which leaves first.
        const qsizetype to = destination > from ? destination - 1 : destination;
        if (to != from) {
            actions.move(from, to);
            markChanged(RenamersChange);
        }
    }
    persistNow();
    recomputePreview(false);
}
