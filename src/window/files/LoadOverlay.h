#pragma once

#include "session/RenamePreviewViewModel.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The card shown over the files pane while files are scanned or names are computed in
// the foreground: the pane is dimmed (and its clicks are taken), and a card in the middle
// says what runs, how far it has come, and offers Cancel.
class LoadOverlay final : public QWidget
{
    Q_OBJECT

public:
    // "Scanning…" or "Calculating names…".
    static QString title(const RenamePreviewViewModel::LoadStatus &status);
    // "12 items found"; "3 files" without a fraction; "67%", or "67% · 3 files" with the
    // files of the list (the percentage rounded half away from zero).
    static QString detail(const RenamePreviewViewModel::LoadStatus &status);

    explicit LoadOverlay(std::function<void()> onCancel, QWidget *parent = nullptr);

    void setStatus(const RenamePreviewViewModel::LoadStatus &status);

    QWidget *card() const { return m_card; }
    QLabel *titleLabel() const { return m_title; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *detailLabel() const { return m_detail; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void placeCard();

    QWidget *m_card = nullptr;
    QLabel *m_title = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_detail = nullptr;
    QPushButton *m_cancel = nullptr;
    QImage m_shadow;
    QSize m_shadowSize;
};
