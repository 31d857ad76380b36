#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class FilePreviewWidget;
class QLabel;

// The file preview window: a window of its own (not modal) showing one file of a list at
// a time, titled with that file's name. Left and Right page through the list; Space and
// Escape close the window. Closing it only hides it; the list stays until the next one,
// but the file stops loading and is read again when the window shows again.
class PreviewWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWindow(QWidget *parent = nullptr);

    // Shows the file at `index` (clamped) of `urls`.
    void setUrls(const QList<QUrl> &urls, int index);
    const QList<QUrl> &urls() const { return m_urls; }
    int currentIndex() const { return m_index; }
    void showPage(int index);

    FilePreviewWidget *preview() const { return m_preview; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QList<QUrl> m_urls;
    int m_index = 0;
    FilePreviewWidget *m_preview = nullptr;
    QLabel *m_position = nullptr;
};
