#pragma once

#include "model/FormatToken.h"
#include "model/RenameAction.h"
#include "model/RenameActionType.h"
#include "model/RenameSequence.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A ready-made renamer of the template gallery. It describes itself to the user (name,
// summary, an example before and after) and builds its actions; choosing it makes an
// ordinary renamer. A template is never stored.
struct RenamerTemplate
{
    // The gallery's sections, in the order they are shown.
    enum class Group { photos, music, documents, cleanUp };

    QString name;
    // Builds fresh actions, each with a new id, on every call.
    std::function<QList<RenameAction>()> buildActions;

    // Stable and unique in the catalogue; the gallery's selection holds it.
    QString id;
    Group group = Group::photos;
    QString summary;
    // An example file name, and the same name after renaming.
    QString before;
    QString after;
    // Uses the field "AI Name": offered only while a language model answers.
    bool needsAI = false;

    // Every group, in section order.
    static QList<Group> allGroups();
    // The section title: "Photos", "Music", "Documents" or "Clean Up".
    static QString groupTitle(Group group);
    // The group whose title is exactly `title`; nothing for any other text.
    static std::optional<Group> groupFromTitle(const QString &title);

    // The eleven templates, in gallery order; built once, on first use.
    static const QList<RenamerTemplate> &catalogue();
    // The catalogue without the templates that need a language model, unless `includeAI`.
    static QList<RenamerTemplate> templates(bool includeAI);

    // One new action of `type` with `format` as its format.
    static QList<RenameAction> singleFormatActions(RenameActionType type, const Format &format);

    // A new renamer with the template's name (unchanged, even when taken), a new identity
    // and freshly built actions.
    static RenameSequence makeRenamer(const RenamerTemplate &renamerTemplate);
};

inline size_t qHash(RenamerTemplate::Group group, size_t seed = 0)
{
    return ::qHash(int(group), seed);
}
