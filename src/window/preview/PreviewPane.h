#pragma once

#include "engine/RenameRow.h"
#include "model/FileItem.h"
#include "model/MetadataNeed.h"
#include "session/Scheduler.h"
#include "window/preview/FileInformation.h"

#include <QSet>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <optional>

class FilePreviewWidget;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QGridLayout;
class RenamerView;
class ResizableSplit;

// The preview pane: the picture of the file the window previews (RenamerView::previewedID),
// its current name, its new name with a short explanation, and its information list. It
// holds no model state: it reads the row and the file record from the controller whenever
// they may have changed, and loads the file's metadata off the window's thread.
//
// It also picks the file to preview whenever the file selection changes (shownSelection).
//
// A newly shown file waits 0.12 s on the controller's scheduler before its picture and
// metadata load (the first file after a time without one does not), so running through
// the list with the arrow keys loads only the file the user stops on. The previous file's
// information goes at once.
class PreviewPane final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds loadDelay{120};

    explicit PreviewPane(RenamerView &view, QWidget *parent = nullptr);
    ~PreviewPane() override;

    // Beside the list (parts stacked) or below it (parts side by side).
    void setBeside(bool beside);
    bool isBeside() const { return m_beside; }

    // Where metadata is read from; the files by default.
    void setMetadataSource(const MetadataSource &source);

    // For tests and screenshots.
    bool showsPlaceholder() const;
    FilePreviewWidget *filePreview() const { return m_filePreview; }
    const std::optional<FileItem> &loaded() const { return m_loaded; }
    const std::optional<QUrl> &previewURL() const { return m_previewURL; }
    // The information shown; empty while none is.
    const QList<FileInformation::Section> &information() const { return m_information; }
    QWidget *detailsColumn() const { return m_column; }
    ResizableSplit *detailsSplit() const { return m_split; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct LoadKey
    {
        std::optional<QUrl> url;
        MetadataNeeds needs;
        bool operator==(const LoadKey &) const = default;
    };

    void selectionChanged();
    void refresh();
    void startLoad();
    void showRow(const RenameRow &row);
    void showInformation();
    void placeDetails();

    RenamerView &m_view;
    QSet<QUuid> m_previousSelection;
    MetadataSource m_source;

    std::optional<RenameRow> m_row;
    std::optional<FileItem> m_item;
    std::optional<FileItem> m_loaded;
    std::optional<QUrl> m_previewURL;
    std::optional<LoadKey> m_key;
    quint64 m_loadGeneration = 0;
    Debounce m_delay;
    QList<FileInformation::Section> m_information;
    bool m_beside = true;

    QStackedLayout *m_stack = nullptr;
    QLabel *m_placeholder = nullptr;
    ResizableSplit *m_split = nullptr;
    FilePreviewWidget *m_filePreview = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_oldName = nullptr;
    QWidget *m_newName = nullptr;
    QVBoxLayout *m_newNameLayout = nullptr;
    QWidget *m_grid = nullptr;
};
