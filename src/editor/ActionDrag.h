#pragma once

#include <QString>
#include <QUuid>

#include <optional>

class QMimeData;

// What a dragged action card carries: only the action's id, as upper-case UUID text in
// UTF-8, under the application's private type for actions. Nothing else is put in the
// drag, so no other program finds anything there to take.
namespace ActionDrag {

// "application/x-" + the application id + ".action".
QString mimeType();

// The drag data of the action `id`.
QMimeData *mimeData(const QUuid &id);

// The id that dragged data carries; none when the data has no action, is no valid UTF-8
// or holds no UUID.
std::optional<QUuid> actionID(const QMimeData *data);

// Whether a drop zone takes dragged data: it has to come from this process (the drag's
// source is known only to the process that started it) and carry an action.
bool accepts(const QMimeData *data, bool fromOwnProcess);

} // namespace ActionDrag
