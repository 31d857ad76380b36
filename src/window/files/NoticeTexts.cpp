/*
 * Turns the state of the rename preview into the sentences and control labels of the notices.
 * NoticeInputs::of first copies the needed values out of the model, and noticeTexts then works
 * from that copy alone, so the wording can be tried without a model. Each kind has its own
 * condition, so several notices can hold at once, and the list is empty when none does. An empty
 * control label tells the caller that the notice offers no action.
 */
#include "window/files/NoticeTexts.h"

#include "session/RenamePreviewViewModel.h"
#include "window/common/JoinedList.h"

namespace {

// What went wrong, as the first half of the naming failure's sentence: short, so that the
// sentence fits the notice's two lines in a narrow files column.
QString failureCause(AIFailure failure, const QString &endpoint)
{
    // The result has no closing punctuation, because the caller adds either a full stop or a colon
    // and the file count. The endpoint is used for notLocal alone.
    switch (failure) {
    case AIFailure::notLocal:
        return QStringLiteral("The AI model server \u201C") + endpoint
               + QStringLiteral("\u201D is not on this computer; nothing is sent to it");
    case AIFailure::notAnswering: return QStringLiteral("The AI model server isn\u2019t answering");
    case AIFailure::gaveUp: return QStringLiteral("The AI model server stopped responding");
    case AIFailure::serverError: return QStringLiteral("The AI model server answered with errors");
    // A failure without a stated reason reads like an unusable answer; both leave the switch for
    // the sentence below it.
    case AIFailure::none:
    case AIFailure::unusableAnswer: break;
    }
    return QStringLiteral("The AI model gave no usable names");
}

} // namespace

NoticeInputs NoticeInputs::of(const RenamePreviewViewModel &model)
{
    NoticeInputs inputs;
    inputs.aiNamingProgress = model.aiNamingProgress();
    inputs.blockedNameCount = model.blockedNameCount();
    inputs.missingInfoCount = model.missingInfoCount();
    inputs.missingInfoLabels = model.missingInfoLabels();
    // Without a pasted list the count stays unset, which differs from 0: a list that matches no
    // file still counts as a filter.
    if (model.filterListIDs())
        inputs.listFileCount = int(model.filterListIDs()->size());
    inputs.duplicateCount = model.duplicateCount();
    inputs.filterAdjustedOnly = model.filterAdjustedOnly();
    inputs.aiNamingCancelledCount = model.aiNamingCancelledCount();
    // With no failure these three fields keep their defaults.
    if (const auto failure = model.aiNamingFailure()) {
        inputs.aiNamingFailedCount = failure->count;
        inputs.aiNamingFailure = failure->reason;
        inputs.aiNamingEndpoint = failure->endpoint;
    }
    return inputs;
}

QList<NoticeText> noticeTexts(const NoticeInputs &in)
{
    QList<NoticeText> notices;
    // Plain digits without group separators, whatever the locale: 1200 gives "1200".
    const auto n = [](int count) { return QString::number(count); };

    // Set while naming runs, even when nothing is done yet: the test is for a value being present,
    // not for its size.
    if (in.aiNamingProgress) {
        const auto [done, total] = *in.aiNamingProgress;
        NoticeText notice{NoticeText::Kind::aiNaming, QStringLiteral("sparkles"),
                          QStringLiteral("Generating names\u2026"), QStringLiteral("Cancel"), {}};
        notice.progressValue = done;
        // A progress bar with the range 0 to 0 shows a busy animation. With a total of 0 the
        // maximum becomes 1 and the bar stays empty, while the text still says "0 of 0".
        notice.progressMaximum = std::max(total, 1);
        notice.progressText = n(done) + QStringLiteral(" of ") + n(total);
        notices.append(notice);
    }
    // A count of 1 gives "1 file would get … so it will be skipped.", a count of 3 gives "3 files
    // would get … so they will be skipped." There is no control, since these files are left out
    // without a choice.
    if (in.blockedNameCount >= 1) {
        const QString tail = QStringLiteral(" would get a name that can\u2019t be used (blank, hidden or too long), so ");
        notices.append({NoticeText::Kind::blockedNames, QStringLiteral("exclamationmark.triangle.fill"),
                        in.blockedNameCount == 1
                            ? QStringLiteral("1 file") + tail + QStringLiteral("it will be skipped.")
                            : n(in.blockedNameCount) + QStringLiteral(" files") + tail
                                  + QStringLiteral("they will be skipped."),
                        {}, {}});
    }
    if (in.missingInfoCount >= 1) {
        const QString labels = joinedList(in.missingInfoLabels, QStringLiteral("and"), 3);
        // Chooses the singular for both the sentence and the checkbox label, so the two agree.
        const bool one = in.missingInfoCount == 1;
        notices.append({NoticeText::Kind::missingInfo, QStringLiteral("questionmark.circle.fill"),
                        one ? QStringLiteral("1 file is missing information for its new name (") + labels
                                  + QStringLiteral(").")
                            : n(in.missingInfoCount)
                                  + QStringLiteral(" files are missing information for their new names (") + labels
                                  + QStringLiteral(")."),
                        one ? QStringLiteral("Skip this file") : QStringLiteral("Skip these files"),
                        QStringLiteral("Leave files that are missing this information with their current names.")});
    }
    // Tests whether there is a filter, not whether it holds files. With 0 files the notice still
    // appears, and its Show All is the way back to the whole list.
    if (in.listFileCount) {
        const int count = *in.listFileCount;
        notices.append({NoticeText::Kind::listFiles, QStringLiteral("list.bullet.rectangle"),
                        count == 1 ? QStringLiteral("Showing the 1 file from your list. Only it will be renamed.")
                                   : QStringLiteral("Showing the ") + n(count)
                                         + QStringLiteral(" files from your list. Only they will be renamed."),
                        QStringLiteral("Show All"), {}});
    }
    // The filter alone keeps this notice up. Narrowing the list can free the taken names and bring
    // the count to 0, and without the notice its button for leaving the filter would be gone too.
    if (in.duplicateCount >= 1 || in.filterAdjustedOnly) {
        const QString example = QStringLiteral(", so a number was added (like \u201CPhoto 2.jpg\u201D).");
        QString message;
        // The filter is tested before the count: while it is on, the count is not mentioned,
        // whatever it is.
        if (in.filterAdjustedOnly)
            message = QStringLiteral("Only these files will be renamed, so some may not need a number now.");
        else if (in.duplicateCount == 1)
            message = QStringLiteral("1 new name was already taken") + example;
        else
            message = n(in.duplicateCount) + QStringLiteral(" new names were already taken") + example;
        // The label and the tooltip name what the next click does, which is to flip the filter:
        // "Show" while it is off, "Show All" while it is on.
        notices.append({NoticeText::Kind::duplicates, QStringLiteral("exclamationmark.triangle.fill"), message,
                        in.filterAdjustedOnly ? QStringLiteral("Show All") : QStringLiteral("Show"),
                        in.filterAdjustedOnly ? QStringLiteral("Show every file again")
                                              : QStringLiteral("Show only the files that had a number added")});
    }
    if (in.aiNamingCancelledCount >= 1) {
        // For 1 the sentence ends in "1 file keeps its current name.", for 3 in "3 files keep
        // their current name."
        const int count = in.aiNamingCancelledCount;
        notices.append({NoticeText::Kind::aiCancelled, QStringLiteral("sparkles"),
                        QStringLiteral("AI naming cancelled: ") + n(count)
                            + (count == 1 ? QStringLiteral(" file keeps its") : QStringLiteral(" files keep their"))
                            + QStringLiteral(" current name."),
                        QStringLiteral("Resume"), {}});
    }
    // This case must come before the general one, which would also match it and would offer Try
    // Again. Its sentence ends after the cause, without a count.
    if (in.aiNamingFailedCount >= 1 && in.aiNamingFailure == AIFailure::notLocal) {
        // Every file keeps its name, which the list shows: the address takes the count's
        // room. Asking again cannot help, only another address can.
        notices.append({NoticeText::Kind::aiFailed, QStringLiteral("exclamationmark.triangle.fill"),
                        failureCause(in.aiNamingFailure, in.aiNamingEndpoint) + u'.', {}, {}});
    } else if (in.aiNamingFailedCount >= 1) {
        // With gaveUp and 4 files this reads "The AI model server stopped responding: 4 files keep
        // their names."
        const int count = in.aiNamingFailedCount;
        notices.append({NoticeText::Kind::aiFailed, QStringLiteral("exclamationmark.triangle.fill"),
                        failureCause(in.aiNamingFailure, in.aiNamingEndpoint) + QStringLiteral(": ")
                            + (count == 1 ? QStringLiteral("1 file keeps its name.")
                                          : n(count) + QStringLiteral(" files keep their names.")),
                        QStringLiteral("Try Again"),
                        QStringLiteral("Ask the AI model again for the files that keep their names.")});
    }
    // The order here is that of the tests above. NoticeList finds the row by kind, so this order
    // does not decide where a notice appears in the window.
    return notices;
}
