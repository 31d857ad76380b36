// Choosing the renamer in use, and the operations on whole renamers.
#include "session/RenamePreviewViewModel.h"

#include "platform/Text.h"
#include "platform/Uuid.h"

#include <QPointer>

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

// Adding, copying, renaming and removing whole renamers. Names are used as given (trimmed
// where typed) and may repeat; every change is saved at once.

std::optional<qsizetype> RenamePreviewViewModel::selectedRenamerIndex() const
{
    if (!m_selectedRenamerID)
        return std::nullopt;
    for (qsizetype i = 0; i < m_renamers.size(); ++i) {
        if (Text::canonicallyEqual(m_renamers[i].uuid, *m_selectedRenamerID))
            return i;
    }
    return std::nullopt;
}

std::optional<QString> RenamePreviewViewModel::renamerName(const QString &renamerID) const
{
    if (const RenameSequence *renamer = findRenamer(renamerID))
        return renamer->name;
    return std::nullopt;
}

RenameSequence *RenamePreviewViewModel::findRenamerMutable(const QString &renamerID)
{
    // Through the non-const subscript, so that the list detaches first: a copy handed out
    // earlier by renamers() keeps the values it had.
    for (qsizetype i = 0; i < m_renamers.size(); ++i) {
        if (Text::canonicallyEqual(std::as_const(m_renamers)[i].uuid, renamerID))
            return &m_renamers[i];
    }
    return nullptr;
}

void RenamePreviewViewModel::appendAndSelect(const RenameSequence &renamer)
{
    m_renamers.append(renamer);
    m_layout.append(RenamerLayoutNode::renamer(renamer.uuid));
    markChanged(RenamersChange | LayoutChange);
    setSelectedRenamerID(renamer.uuid);
    persistNow();
    recomputePreview(false);
}

void RenamePreviewViewModel::addPendingSmartRename()
{
    if (!m_smartRenamePending)
        return;
    m_smartRenamePending = false;
    Step step(this);
    // Where seeding puts it: after the other defaults, at the end of the top level.
    const RenameSequence smartRename = LegacyStore::smartRenameRenamer();
    m_renamers.append(smartRename);
    m_layout.append(RenamerLayoutNode::renamer(smartRename.uuid));
    markChanged(RenamersChange | LayoutChange);
    persistNow();
}

QString RenamePreviewViewModel::newRenamer(const QString &name)
{
    Step step(this);
    QString trimmed = Text::trimmed(Text::withoutNul(name));
    if (trimmed.isEmpty())
        trimmed = QStringLiteral("New Renamer");
    const RenameSequence renamer{trimmed, Uuid::newString(), {}};
    appendAndSelect(renamer);
    return renamer.uuid;
}

void RenamePreviewViewModel::duplicateRenamer(const QString &renamerID)
{
    Step step(this);
    const std::optional<qsizetype> position = [&]() -> std::optional<qsizetype> {
        for (qsizetype i = 0; i < m_renamers.size(); ++i) {
            if (Text::canonicallyEqual(m_renamers[i].uuid, renamerID))
                return i;
        }
        return std::nullopt;
    }();
    if (!position)
        return;
    const RenameSequence &source = m_renamers[*position];
    const RenameSequence copy{source.name + QStringLiteral(" copy"), Uuid::newString(), source.actions};
    const QString sourceID = source.uuid;
    m_renamers.insert(*position + 1, copy);

    // Beside the source: after its top-level node, else after it in the first folder that
    // holds it, else at the end.
    const auto topLevel = std::find_if(m_layout.begin(), m_layout.end(), [&](const RenamerLayoutNode &node) {
        return node.isRenamer() && Text::canonicallyEqual(node.id, sourceID);
    });
    if (topLevel != m_layout.end()) {
        m_layout.insert(topLevel + 1, RenamerLayoutNode::renamer(copy.uuid));
    } else {
        bool placed = false;
        for (RenamerLayoutNode &node : m_layout) {
            if (!node.isFolder())
                continue;
            const auto it = std::find_if(node.renamerIDs.begin(), node.renamerIDs.end(),
                                         [&](const QString &id) { return Text::canonicallyEqual(id, sourceID); });
            if (it != node.renamerIDs.end()) {
                node.renamerIDs.insert(it + 1, copy.uuid);
                placed = true;
                break;
            }
        }
        if (!placed)
            m_layout.append(RenamerLayoutNode::renamer(copy.uuid));
    }
    markChanged(RenamersChange | LayoutChange);
    setSelectedRenamerID(copy.uuid);
    persistNow();
    recomputePreview(false);
}

void RenamePreviewViewModel::renameRenamer(const QString &renamerID, const QString &name)
{
    Step step(this);
    const QString trimmed = Text::trimmed(Text::withoutNul(name));
    if (trimmed.isEmpty())
        return;
    RenameSequence *renamer = findRenamerMutable(renamerID);
    if (!renamer)
        return;
    renamer->name = trimmed;
    markChanged(RenamersChange);
    persistNow();
    recomputePreview(false);
}

void RenamePreviewViewModel::deleteRenamer(const QString &renamerID)
{
    Step step(this);
    const RenameSequence *renamer = findRenamer(renamerID);
    if (!renamer)
        return;
    const QString deletedID = renamer->uuid;
    m_renamers.removeAt(renamer - m_renamers.constData());
    removeRenamerFromLayout(deletedID);
    markChanged(RenamersChange | LayoutChange);
    if (m_selectedRenamerID && Text::canonicallyEqual(*m_selectedRenamerID, deletedID)) {
        // The first in stored order, which may sit in another folder than the deleted one.
        setSelectedRenamerID(m_renamers.isEmpty() ? std::nullopt : std::optional<QString>(m_renamers.first().uuid));
    }
    persistNow();
    recomputePreview(false);
}

void RenamePreviewViewModel::deleteSelectedRenamer()
{
    Step step(this);
    if (m_selectedRenamerID)
        deleteRenamer(*m_selectedRenamerID);
}

void RenamePreviewViewModel::addRenamerFromTemplate(const RenamerTemplate &renamerTemplate)
{
    Step step(this);
    appendAndSelect(RenamerTemplate::makeRenamer(renamerTemplate));
}

bool RenamePreviewViewModel::isAIAvailable() const
{
    return m_env.ai->isAvailable();
}

void RenamePreviewViewModel::createRenamerWithAI(const QString &request, std::function<void(AIFailure)> done)
{
    const QString trimmed = Text::trimmed(request);
    if (trimmed.isEmpty()) {
        done(AIFailure::unusableAnswer);
        return;
    }
    // Not refused on the last finding of availability, which may be old: the request
    // itself finds out whether a model answers.
    QPointer<RenamePreviewViewModel> self(this);
    m_env.ai->generateRenamer(RenamerAIGenerator{}, trimmed, [self, done = std::move(done)](GeneratedRenamer answer) {
        if (!self) {
            done(answer.renamer ? AIFailure::notAnswering : answer.failure);
            return;
        }
        if (!answer.renamer) {
            done(answer.failure == AIFailure::none ? AIFailure::unusableAnswer : answer.failure);
            return;
        }
        // Added to the library as it stands now: it may have changed while the model
        // worked.
        Step step(self.data());
        self->appendAndSelect(*answer.renamer);
        done(AIFailure::none);
    });
}
