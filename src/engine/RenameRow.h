#pragma once

#include "engine/NameRules.h"
#include "model/FileKind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <optional>

// One line of the preview: a file of the working list with the name it will get.
//
// The first four fields are fixed when the row is made; the rest may change in place.
struct RenameRow
{
    QUuid id;        // the FileItem's id; rows are identified by it
    QUrl url;        // where the item was when the row was made
    QString oldName; // the item's originalName
    // The planned name (collision number included); the current on-disk name for a row that
    // is outside the filter, skipped or unusable; empty while the name is pending.
    QString newName;
    bool isDuplicate = false; // a number was added because the name was taken
    bool isDirectory = false; // packages included
    QDateTime dateAdded;
    QDateTime dateModified; // distant past when unknown
    QDateTime dateTaken;    // photo date taken, else creation date, else distant past
    bool isNamePending = false;
    bool isManualName = false;
    std::optional<RenameEngine::UnusableName> nameProblem;
    std::optional<QString> rejectedName; // the refused name with "/" written as ":"
    QStringList missingInfo;
    bool isSkippedForMissingInfo = false;
    std::optional<QString> proposedName; // before collision numbering; absent while pending
    bool isOutsideFilter = false;

    // The path of `url` as text.
    QString path() const;

    // Whether renaming the list changes this file: a name is known and usable, the row is
    // neither skipped nor filtered out, and the new name differs from the old one. Names
    // are compared as the engine compares them, exactly: on Linux a composed and a
    // decomposed spelling are two different names, so turning one into the other is a
    // change, as is a change of letter case.
    bool willRename() const;

    // `folder` for any directory (packages too), else the kind of the url's extension.
    FileKind kind() const;

    // Every field; the old and new names exactly (they decide willRename), the other texts
    // by canonical equivalence, dates exactly.
    bool operator==(const RenameRow &other) const;
};

// Every member may be moved as bytes (Qt's shared types and std::optional of them): lists of a
// hundred thousand rows grow and move without moving each row in turn.
Q_DECLARE_TYPEINFO(RenameRow, Q_RELOCATABLE_TYPE);
