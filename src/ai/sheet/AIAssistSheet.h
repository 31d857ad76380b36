#pragma once

#include "session/AIServices.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class ExampleButton;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The sheet in which the user describes a renamer in plain English: a title, an
// explanation, an editor for the request, four example requests that fill it with one
// click, a failure line, and a row with progress, Cancel and Generate.
//
// It does not talk to the model: it is given a `generate` function that builds and adds
// the renamer and answers, on the main thread, AIFailure::none once one was added, else
// why none was (which may come at once, inside the call). Success closes the sheet;
// failure keeps it open with the request and shows the failure line, which tells a server
// that does not answer or fails apart from an answer that gave no renamer. Nothing cancels a generation: Cancel closes the sheet at any
// time, and a renamer that is built afterwards is still added by whoever owns the work.
//
// 440 px wide, its height from its content; opened window-modally with open().
class AIAssistSheet final : public QDialog
{
    Q_OBJECT

public:
    using Done = std::function<void(AIFailure failure)>;
    using Generate = std::function<void(const QString &text, Done done)>;

    static constexpr int sheetWidth = 440;
    static constexpr int editorHeight = 70;

    explicit AIAssistSheet(Generate generate, QWidget *parent = nullptr);

    static QStringList examples();
    // The failure line's text for how a generation failed.
    static QString failureText(AIFailure failure = AIFailure::unusableAnswer);

    QString text() const;
    bool isWorking() const { return m_working; }
    bool hasFailed() const { return m_failed; }
    QString shownFailure() const;
    // Generate is offered: the trimmed request is not empty and nothing is being built.
    bool canGenerate() const;

    // The action of Generate: does nothing unless canGenerate().
    void startGenerating();

    QPlainTextEdit *editor() const { return m_editor; }
    QPushButton *generateButton() const { return m_generateButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QList<ExampleButton *> exampleButtons() const { return m_exampleButtons; }
    QWidget *failureLine() const { return m_failureLine; }
    QWidget *progressRow() const { return m_progressRow; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finishGenerating(AIFailure failure);
    void showState();
    void fitHeight();
    QWidget *buildTitle();
    QWidget *buildExamples();
    QWidget *buildFailureLine();
    QWidget *buildBottomRow();

    Generate m_generate;
    bool m_working = false;
    bool m_failed = false;

    QPlainTextEdit *m_editor = nullptr;
    QList<ExampleButton *> m_exampleButtons;
    QWidget *m_failureLine = nullptr;
    QLabel *m_failureText = nullptr;
    QWidget *m_progressRow = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_generateButton = nullptr;
};
