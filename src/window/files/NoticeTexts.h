#pragma once

#include "session/AIServices.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class RenamePreviewViewModel;

// The notices under the file list, worked out from the controller's counts apart from any
// widget. Each notice explains something about the whole list and offers one control.
struct NoticeInputs
{
    std::optional<QPair<int, int>> aiNamingProgress; // done, total
    int blockedNameCount = 0;
    int missingInfoCount = 0;
    QStringList missingInfoLabels;
    std::optional<int> listFileCount; // files of a pasted list the view is narrowed to
    int duplicateCount = 0;
    bool filterAdjustedOnly = false;
    int aiNamingCancelledCount = 0;
    // Files that keep their names because the model failed them or does not answer.
    int aiNamingFailedCount = 0;
    AIFailure aiNamingFailure = AIFailure::none;
    // The model server as configured, when it is refused for not being on this computer.
    QString aiNamingEndpoint;

    static NoticeInputs of(const RenamePreviewViewModel &model);
};

struct NoticeText
{
    enum class Kind { aiNaming, blockedNames, missingInfo, listFiles, duplicates, aiCancelled, aiFailed };
    Kind kind = Kind::aiNaming;
    QString symbol;
    QString message;
    QString control;     // the trailing button's or toggle's title
    QString controlHelp; // its tooltip
    // Naming by content only: the progress bar (0 to max(total, 1)) and "done of total".
    int progressValue = 0;
    int progressMaximum = 0;
    QString progressText;

    bool operator==(const NoticeText &) const = default;
};

// The notices that show, top to bottom.
QList<NoticeText> noticeTexts(const NoticeInputs &inputs);
