#pragma once

#include "engine/NameList.h"
#include "session/Scheduler.h"
#include "session/TaskRunner.h"
#include "window/panels/FilePanel.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class PreferencesStore;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;
class RenamePreviewViewModel;
class RenamerView;

// Rename from List: the user pastes, types or opens a two-column list of current and new
// names; the sheet matches it against the files of the working list and shows what would
// happen; Apply gives the matched files those names (the controller's applyListNames) and
// closes the sheet.
//
// The list is parsed and matched 150 ms after the last edit, off the window's thread (a
// pasted list may hold 100,000 lines); only the newest request's answer is shown. Apply
// uses an answer that is current at that moment: after an edit still waiting for its
// parse, or when the working list has changed since (a scan may still be adding files),
// it parses and matches first and applies when that answer comes.
//
// Only the match mode is remembered, in the controller's preferences under
// "RenameFromListMatchMode"; everything else starts empty each time the sheet opens.
class RenameFromListSheet final : public QDialog
{
    Q_OBJECT

public:
    static constexpr qsizetype maxListFileSize = 16 * 1024 * 1024;

    explicit RenameFromListSheet(RenamePreviewViewModel &model, QWidget *parent = nullptr);
    ~RenameFromListSheet() override;

    // The counts of a parse and its match, as one line: "3 files match · 1 file isn’t in
    // the list · …", without a full stop.
    static QString listSummary(const NameList &list, const NameList::Result &result);
    // The caption that explains a match mode.
    static QString modeCaption(NameList::MatchMode mode);

    // Stands in for the file dialog of Open File… (tests).
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    QString text() const;
    NameList::MatchMode mode() const { return m_mode; }
    void setMode(NameList::MatchMode mode);
    const NameList &list() const { return m_list; }
    const NameList::Result &result() const { return m_result; }
    const std::optional<QString> &openError() const { return m_openError; }

    // Open File…: a list file replaces the text; a file that cannot be used leaves the
    // text and says why.
    void openListFile();
    // Apply: the matched names go to the controller and the sheet closes.
    void apply();

    // The parts, for tests and for the accessibility check.
    QPlainTextEdit *editor() const { return m_editor; }
    QToolButton *modeButton(NameList::MatchMode mode) const;
    QLabel *captionLabel() const { return m_caption; }
    QLabel *summaryLabel() const { return m_summary; }
    QLabel *errorLabel() const { return m_error; }
    // The example lines shown, in order.
    QStringList exampleTexts() const;
    QWidget *outcome() const { return m_outcome; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *openFileButton() const { return m_openFile; }

signals:
    // A parse and match was shown.
    void listMatched();

private:
    void inputChanged();
    // Parses and matches the current text in the background, unless the answer shown
    // already stands for the current text, mode and files.
    void reparse();
    bool refreshFiles();
    bool isCurrent() const;
    void showOutcome();
    void refreshApply();
    void finishApply();
    void setOpenError(const std::optional<QString> &error);

    RenamePreviewViewModel &m_model;
    std::shared_ptr<PreferencesStore> m_store;
    std::shared_ptr<Scheduler> m_scheduler;
    TaskRunner &m_tasks;
    FileChooser m_chooser;

    NameList::MatchMode m_mode = NameList::MatchMode::startOfName;
    NameList m_list;
    NameList::Result m_result;
    std::optional<QString> m_openError;

    // The files matched against, and whether the working list may have changed since.
    QList<QPair<QUuid, QString>> m_files;
    bool m_filesMayHaveChanged = false;
    // Every edit of the text or the mode counts up, and every change of the files; the
    // answer shown, and the one being computed, stand for one count of each.
    quint64 m_inputVersion = 0;
    quint64 m_filesVersion = 0;
    QPair<quint64, quint64> m_shownVersions{0, 0};
    QPair<quint64, quint64> m_parsingVersions{0, 0};
    int m_parseGeneration = 0;
    std::optional<CancelToken> m_parsing;
    bool m_applyWhenParsed = false;
    Debounce m_debounce;

    QPlainTextEdit *m_editor = nullptr;
    QButtonGroup *m_modes = nullptr;
    QLabel *m_caption = nullptr;
    QWidget *m_outcome = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_summaryBox = nullptr;
    QLabel *m_summary = nullptr;
    QList<QLabel *> m_examples;
    QPushButton *m_openFile = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
};

// The sheet factory of RenamerViewParts::renameFromList.
QDialog *makeRenameFromListSheet(RenamerView &view);
