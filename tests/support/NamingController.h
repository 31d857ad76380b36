#pragma once

#include "model/AINaming.h"
#include "model/FormatToken.h"
#include "model/RenameAction.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "session/TimerScheduler.h"

#include <memory>

// A controller on its own threads and timers, with preferences in memory, whose one
// renamer ("By Content") names files by content through the given services.
inline std::unique_ptr<RenamePreviewViewModel> namingController(const std::shared_ptr<AIServices> &ai)
{
    SessionEnvironment env;
    env.standardStore = std::make_shared<PreferencesStore>();
    env.scheduler = std::make_shared<TimerScheduler>();
    env.terminationGuard = std::make_shared<TerminationGuard>();
    env.ai = ai;
    RenameAction byContent = RenameAction::makeAction(RenameActionType::customFormat);
    byContent.format = {FormatToken::metadata(AINaming::tokenName())};
    return std::make_unique<RenamePreviewViewModel>(
        QList<RenameSequence>{{QStringLiteral("By Content"), QStringLiteral("by-content"), {byContent}}}, env);
}
