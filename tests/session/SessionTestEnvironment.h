#pragma once

#include "platform/PreferencesStore.h"
#include "session/ManualScheduler.h"
#include "session/ManualTaskRunner.h"
#include "session/SessionEnvironment.h"

#include <memory>

// An environment with nothing real in it: an in-memory store standing in for the standard
// store, a manual clock, a manual task runner and a guard of its own.
struct SessionTestEnvironment
{
    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>();
    std::shared_ptr<ManualScheduler> clock = std::make_shared<ManualScheduler>();
    std::shared_ptr<ManualTaskRunner> runner = std::make_shared<ManualTaskRunner>();
    std::shared_ptr<TerminationGuard> guard = std::make_shared<TerminationGuard>();

    SessionTestEnvironment() { store->setIsStandardStore(true); }

    SessionEnvironment env() const
    {
        SessionEnvironment env;
        env.standardStore = store;
        env.scheduler = clock;
        env.taskRunner = runner;
        env.terminationGuard = guard;
        env.movedFiles = std::make_shared<NullMovedFilesSink>();
        env.ai = std::make_shared<AIServices>();
        return env;
    }
};
