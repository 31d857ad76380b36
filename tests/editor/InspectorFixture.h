#pragma once

#include "editor/ActionCard.h"
#include "editor/RenamerInspectorView.h"
#include "model/RenameAction.h"
#include "model/RenamerStorage.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "support/FakeAIServices.h"
#include "support/SessionTestEnvironment.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <memory>

// A Find & Replace action looking for `find`, so that actions can be told apart by it.
inline RenameAction findAction(const QString &find)
{
    RenameAction action = RenameAction::makeAction(RenameActionType::replace);
    action.find = find;
    return action;
}

// A long renamer of cards of several kinds and heights: formats with and without date
// fields, grids, sequences.
inline QList<RenameAction> mixedActions(int count)
{
    QList<RenameAction> actions;
    actions.reserve(count);
    for (int i = 0; i < count; ++i) {
        switch (i % 5) {
        case 0: actions.append(findAction(QString::number(i))); break;
        case 1: {
            RenameAction dated = RenameAction::makeAction(RenameActionType::customFormat);
            dated.format = {FormatToken::metadata("Year"), FormatToken::literal("-"), FormatToken::metadata("Month")};
            actions.append(dated);
            break;
        }
        case 2: actions.append(RenameAction::makeAction(RenameActionType::convertCase)); break;
        case 3: actions.append(RenameAction::makeAction(RenameActionType::sequence)); break;
        default: actions.append(RenameAction::makeAction(RenameActionType::customFormat)); break;
        }
    }
    return actions;
}

// One call of the deletion confirmation.
struct ConfirmationCall
{
    QString message;
    QString informativeText;
    QString key;
    std::shared_ptr<PreferencesStore> store;
};

// An inspector on a real controller (in-memory store, manual clock and task runner, a
// language model that answers or not) showing renamer "r", in a window of its own.
struct Inspecting
{
    SessionTestEnvironment t;
    std::shared_ptr<FakeAIServices> ai = std::make_shared<FakeAIServices>();
    std::unique_ptr<RenamePreviewViewModel> model;
    std::unique_ptr<RenamerInspectorView> inspector;

    // The confirmation asks nothing: it notes the call, runs a loop as an alert would, runs
    // `duringAlert` inside it and gives `answer`.
    QList<ConfirmationCall> confirmations;
    bool answer = true;
    std::function<void()> duringAlert;

    explicit Inspecting(const QList<RenameAction> &actions, bool modelAnswers = false)
        : Inspecting(QList<RenameSequence>{{"Renamer", "r", actions}}, modelAnswers)
    {
    }

    Inspecting(const QList<RenameSequence> &renamers, bool modelAnswers)
    {
        ai->available = modelAnswers;
        SessionEnvironment env = t.env();
        env.ai = ai;
        model = std::make_unique<RenamePreviewViewModel>(renamers, t.store, env);
        inspector = std::make_unique<RenamerInspectorView>(*model, [this](const QString &message,
                                                                        const QString &informative,
                                                                        const QString &key,
                                                                        const std::shared_ptr<PreferencesStore> &store) {
            confirmations.append({message, informative, key, store});
            QEventLoop alert;
            QTimer::singleShot(0, &alert, [this, &alert] {
                if (duringAlert)
                    duringAlert();
                alert.quit();
            });
            alert.exec();
            return answer;
        });
        inspector->resize(560, 900);
        inspector->show();
    }

    const RenameSequence &renamer() const { return model->renamers().first(); }
    QList<ActionCard *> cards() const { return inspector->cards(); }
    ActionCard *card(int i) const { return inspector->cards().value(i); }

    // The actions of "r" by their find texts: "abc".
    QString order() const
    {
        QString text;
        for (const RenameAction &a : renamer().actions)
            text += a.find.value_or(QStringLiteral("?"));
        return text;
    }

    bool written() const { return t.store->contains(QStringLiteral("RenameActionsSeq")); }
    void forgetWrites() const { t.store->remove(QStringLiteral("RenameActionsSeq")); }
    // What was written for the first action of the first renamer.
    RenameAction storedFirstAction() const { return LegacyStore::loadRenamers(*t.store).first().actions.first(); }
};

// Lets the queued calls and deferred deletions of this turn happen.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The widget of type T inside `root` whose accessible name is `name`.
template <class T>
T *controlNamed(QWidget *root, const QString &name)
{
    for (T *widget : root->findChildren<T *>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}
