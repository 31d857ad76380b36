#pragma once

#include "engine/RenameRow.h"
#include "model/FileItem.h"

#include <QList>

// The items in the order of their rows sorted by new name: sequence numbers follow that
// order once the items are named again in it. Items without a row go last, in their order.
QList<FileItem> itemsInNewNameOrder(const QList<FileItem> &items, QList<RenameRow> rows, bool ascending);
