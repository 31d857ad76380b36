#pragma once

#include "engine/ScanOptions.h"
#include "session/TaskRunner.h"
#include "window/panels/FolderEntriesModel.h"
#include "window/panels/FolderPlaces.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QUrl>

#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeView;
class RenamerView;

// The Add Files panel: picks files and folders together, which the desktop's file dialogs
// cannot (they choose either files or one folder), with the scan options below the list.
//
// One folder is shown at a time. It is read off the window's thread and shown in one step;
// a listing of a folder the user has already left is dropped. Places on the left, a path
// field, Back and Up above; double-click enters a folder or a link to one; Ctrl+H shows
// hidden names. "Add" adds the selected entries, or with nothing selected the folder shown.
// Names keep their bytes, also those that are not UTF-8.
class AddFilesPanel final : public QDialog
{
    Q_OBJECT

public:
    // The three checkboxes of the accessory.
    struct Choice
    {
        bool subfolders = true;
        bool alsoFolders = false;
        bool onlyFolders = false;

        static Choice of(const ScanOptions &options);
        bool operator==(const Choice &) const = default;
    };

    AddFilesPanel(TaskRunner &tasks, const Choice &initial, QWidget *parent = nullptr);
    ~AddFilesPanel() override;

    // Shows that folder (a file: its folder, with the file selected); the folder shown
    // before goes onto the Back list.
    void showFolder(const QByteArray &path);
    // The folder shown, or being read.
    const QByteArray &folder() const { return m_folder; }
    bool isReading() const { return m_reading.has_value(); }
    // What "Add" adds: the selected entries, in their order, else (no names) the folder
    // shown.
    struct Chosen
    {
        QByteArray folder;
        QList<QByteArray> names;

        QList<QUrl> urls() const;
    };
    Chosen chosen() const;
    QList<QUrl> chosenUrls() const;
    Choice choice() const;
    // The controller's options changed while the panel is open (another window, a hand
    // edit): the boxes the user has not changed here show the new states.
    void followCurrent(const Choice &current);
    // The boxes as the user leaves them and as they last showed the controller's options:
    // a box that differs is the user's choice.
    struct Changes
    {
        Choice shown;
        Choice chosen;

        // The options to add with: those of the boxes the user changed, the others as the
        // controller has them (`current`), so that Add writes back nothing the user did not
        // choose in the panel.
        ScanOptions over(const ScanOptions &current) const;
    };
    Changes changes() const { return {m_shown, choice()}; }

    // The parts, for tests and for the accessibility check.
    QTreeView *fileView() const { return m_view; }
    FolderEntriesModel *entries() const { return m_model; }
    QListWidget *placesList() const { return m_places; }
    QLineEdit *pathField() const { return m_pathField; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *upButton() const { return m_up; }
    QPushButton *addButton() const { return m_add; }
    QAction *showHiddenAction() const { return m_showHidden; }
    QCheckBox *subfoldersBox() const { return m_subfolders; }
    QCheckBox *alsoFoldersBox() const { return m_alsoFolders; }
    QCheckBox *onlyFoldersBox() const { return m_onlyFolders; }
    // "This folder can’t be read.", shown in place of the list.
    QLabel *messageLabel() const { return m_message; }

    // The folder the next panel of the process starts in: the last one shown, else home.
    static QByteArray startFolder();

signals:
    // A listing was shown (or found unreadable).
    void folderShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void read(const QByteArray &path);
    void showContents(FolderContents &&contents, std::pair<FolderEntriesModel::Sorting, std::vector<int>> &&rows);
    void goBack();
    void goUp();
    void openEntry(int row);
    void refreshEnabled();
    void refreshNavigation();
    void showPlaces(const QList<FolderPlace> &places);
    // Takes away the keyboard's row that the list gives itself on focus while nothing is
    // selected: drawn with its focus frame it looks chosen, though Add takes the whole
    // folder. The first arrow key still starts at the first row.
    void dropAutomaticCurrentRow();

    TaskRunner &m_tasks;
    // What the boxes last took from the controller; a box that differs the user changed.
    Choice m_shown;
    QByteArray m_folder;
    QList<QByteArray> m_backStack;
    // The folder left by Up: selected once its parent is shown.
    QByteArray m_comingFrom;
    // The keyboard's row was put on the folder just left by Up, and stays there.
    bool m_placedCurrentRow = false;
    int m_generation = 0;
    std::optional<CancelToken> m_reading;

    FolderEntriesModel *m_model = nullptr;
    QTreeView *m_view = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_message = nullptr;
    QListWidget *m_places = nullptr;
    QLineEdit *m_pathField = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_up = nullptr;
    QPushButton *m_add = nullptr;
    QAction *m_showHidden = nullptr;
    QCheckBox *m_subfolders = nullptr;
    QCheckBox *m_alsoFolders = nullptr;
    QCheckBox *m_onlyFolders = nullptr;
};

// Opens the Add Files panel on the view's window, its boxes set from the controller's scan
// options (and following them while the user leaves a box as it is). "Add" hands the
// choice to the controller as files the user added (addFilesIfAllowed with the options the
// user changed here, the others as they are then): a rename that started, or a result that
// appeared, while the panel was open gets the controller's answer instead of a silent
// refusal. The hook RenamerViewParts::presentAddFilesPanel.
void presentAddFilesPanel(RenamerView &view);
