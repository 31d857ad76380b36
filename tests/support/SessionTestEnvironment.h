#pragma once

#include "engine/FolderAccessManager.h"
#include "platform/PreferencesStore.h"
#include "session/ManualScheduler.h"
#include "session/ManualTaskRunner.h"
#include "session/SessionEnvironment.h"

#include <QStringList>

#include <memory>

// Keeps every list of moves the controller reports.
class RecordingMovedFiles final : public MovedFilesSink
{
public:
    QList<FileMoves> calls;
    void filesMoved(const FileMoves &moves) override { calls.append(moves); }
};

// Keeps every list of files the controller asks to show.
class RecordingRevealer final : public FileRevealer
{
public:
    QList<QStringList> calls;
    void reveal(const QStringList &paths, Failure) override { calls.append(paths); }
};

// An environment with nothing real in it: an in-memory store standing in for the standard
// store, a manual clock, a manual task runner and a guard of its own.
struct SessionTestEnvironment
{
    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>();
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    std::shared_ptr<ManualTaskRunner> runner = std::make_shared<ManualTaskRunner>();
    std::shared_ptr<TerminationGuard> guard = std::make_shared<TerminationGuard>();
    std::shared_ptr<RecordingMovedFiles> moved = std::make_shared<RecordingMovedFiles>();
    std::shared_ptr<RecordingRevealer> revealer = std::make_shared<RecordingRevealer>();
    // The real check of the folders unless a test puts in one with a scripted backend.
    std::shared_ptr<FolderAccessManager> folderAccess = std::make_shared<FolderAccessManager>();

    SessionTestEnvironment() { store->setIsStandardStore(true); }

    SessionEnvironment env() const
    {
        SessionEnvironment env;
        env.standardStore = store;
        env.scheduler = clock;
        env.taskRunner = runner;
        env.terminationGuard = guard;
        env.movedFiles = moved;
        env.fileRevealer = revealer;
        env.folderAccess = folderAccess;
        env.ai = std::make_shared<AIServices>();
        return env;
    }
};
