#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QToolButton;
class RenamePreviewViewModel;
class RenamerView;

// The controls of the files pane, in the header row of the files column: a small busy
// bar while the controller works, then Sort, Add Files, Remove Selected, Clear All and
// Rename. All of them but the busy bar are disabled while the list is locked (a result
// is shown, or a rename or an undo moves files), each also by its own rule.
class FilesToolbar final : public QWidget
{
    Q_OBJECT

public:
    // What decides whether Rename can run.
    struct RenameState
    {
        bool hasRows = false;
        int changedCount = 0;
        bool previewIncomplete = false;
        bool hasRenamer = false;
        bool aiNaming = false;
        bool busy = false; // with work that a Rename cannot wait for
        bool hasResult = false;
        bool renaming = false;

        static RenameState of(const RenamePreviewViewModel &model);
    };

    // "42 files · 40 changes", "12 of 42 files shown · 1 change", "900 files · 250
    // previewed changes"; empty without rows.
    static QString subtitle(qsizetype rows, qsizetype visibleRows, int changedCount, bool previewIncomplete);
    static QString subtitle(const RenamePreviewViewModel &model);
    // Rows, and changes or names still to compute under a renamer, and nothing running.
    static bool canRename(const RenameState &state);
    // "Rename 12 files." or, with a filter, "Rename the 12 files shown. Files hidden by
    // the filter are left alone."
    static QString renameHelp(int changedCount, bool filtered);

    explicit FilesToolbar(RenamerView &view, QWidget *parent = nullptr);

    // A small spinning arc, shown while the controller works.
    QWidget *busyIndicator() const { return m_busy; }
    QToolButton *sortButton() const { return m_sort; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *removeButton() const { return m_remove; }
    QToolButton *clearButton() const { return m_clear; }
    QPushButton *renameButton() const { return m_rename; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void paintRenameButton(bool enabled);

    RenamerView &m_view;
    QWidget *m_busy = nullptr;
    QToolButton *m_sort = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_remove = nullptr;
    QToolButton *m_clear = nullptr;
    QPushButton *m_rename = nullptr;
    QString m_renameLook;
};
