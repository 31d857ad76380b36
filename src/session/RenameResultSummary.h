#pragma once

#include "session/FileMove.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The outcome of one rename batch, or of an undo that could not take every move back, as
// the result screen shows it. Replaced as a whole, never edited.
struct RenameResultSummary
{
    // One file that was not renamed.
    struct Failure
    {
        Failure(QString name, QString folder, QString reason)
            : name(std::move(name)), folder(std::move(folder)), reason(std::move(reason))
        {
        }

        // Always new, so two failures of the same file stay apart in lists.
        QUuid id = QUuid::createUuid();
        // The file's last path component.
        QString name;
        // The path of the folder that holds the file.
        QString folder;
        // The message for the user.
        QString reason;
        // After an undo: the name the file had before the rename, which it should get back.
        // Empty for a file a batch did not rename.
        QString originalName;
        // After an undo: the file is under a temporary name of the rename, neither its old
        // name nor its new one.
        bool underTemporaryName = false;
    };

    // After a batch: files whose final move succeeded. After a partial undo: files still
    // under their new names.
    int renamed = 0;
    // Files not renamed (engine failures plus files in unwritable folders); 0 after an undo.
    int failed = 0;
    std::optional<QString> firstError;
    // After a batch: every move made, temporary-name moves included, in order. After a
    // partial undo: the moves that could not be taken back.
    FileMoves operations;
    // 0 after a batch; after a partial undo the files that could not be restored.
    int undoFailures = 0;
    // After a batch: the files not renamed. After a partial undo: the files not restored,
    // each under the name it has now, with the name it should get back.
    QList<Failure> failures;

    // One line per failure, "folder/name: reason", joined by "\n" without a final newline;
    // a file an undo did not restore adds the name it should get back:
    // "folder/name (should be named “old”): reason".
    QString failureReport() const;
    // Where the renamed files now are: in “Photos”, in “Photos” and its subfolders, or in
    // N folders. Absent when nothing was moved.
    std::optional<QString> locationPhrase() const;
};
