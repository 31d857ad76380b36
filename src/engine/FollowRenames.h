#pragma once

#include "engine/Move.h"
#include "model/FileItem.h"

#include <QList>

#include <QStringList>

// Finding files again after a batch has moved them (or their folders).
namespace RenamePreview {

// The path with "." and ".." components resolved; any other path is returned as it is
// (links are not resolved, case and Unicode form are kept).
QString normalizedPath(const QString &path);

// Each path followed through the moves in the order they were made: a move of the path
// itself or of a folder above it applies, and a path never takes a move made before the one
// it last followed. Sources match as exact text. One result per input, in input order.
QStringList pathsAfterRenames(const QStringList &paths, const RenameEngine::MoveList &moves);

// The working list's items at their locations after the moves, one per item and in order.
// An item the moves did not touch is returned as it was; a moved one is made afresh at its
// new path (names and key from that path) keeping its identity, dates, kind and loaded
// metadata. A manual name is not carried over: it is the name the item now has. Nothing on
// disk is read.
QList<FileItem> itemsAfterRenames(const QList<FileItem> &items, const RenameEngine::MoveList &moves);

} // namespace RenamePreview

namespace QuickLook {

// The files a preview panel shows, after the moves: a path that the moves changed becomes its
// new path, the others stay exactly as given, and the order is kept.
QStringList followRenames(const QStringList &paths, const RenameEngine::MoveList &moves);

} // namespace QuickLook
