#pragma once

#include "session/RenamePreviewViewModel.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The card shown over the files pane while files are scanned or names are computed in
// the foreground: the pane is dimmed (and its clicks are taken), and a card in the middle
// says what runs, how far it has come, and offers Cancel.
//
// While it shows, the keys of the pane go to the card, so none reaches the list under the
// dim layer. The one exception is the field named with letKeepFocus (the filter's): when
// it has the keys as the card comes up, what is typed goes on into it.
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
    ~LoadOverlay() override;

    void setStatus(const RenamePreviewViewModel::LoadStatus &status);
    // A field of the pane that keeps the keyboard focus when it has it as the card shows.
    void letKeepFocus(QWidget *field);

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
    bool mayHoldFocus(const QWidget *widget) const;
    void focusMoved(QWidget *now);

    QWidget *m_card = nullptr;
    QLabel *m_title = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_detail = nullptr;
    QPushButton *m_cancel = nullptr;
    QImage m_shadow;
    QSize m_shadowSize;
    QPointer<QWidget> m_keepsFocus;
    QMetaObject::Connection m_focusWatch;
};
