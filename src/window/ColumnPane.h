#pragma once

#include <QWidget>
#include <QPointer>
#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// One column of the main window: a header with the column's title and an optional
// subtitle, above the column's content. The content is whatever widget the window was
// given for the column (a stand-in until the real one is plugged in) and can be replaced
// at any time. The title is shown as plain text, cut with an ellipsis when it does not
// fit. To assistive technology the column is a panel named by its title (or by the name
// given when it has none).
class ColumnPane final : public QWidget
{
    Q_OBJECT

public:
    explicit ColumnPane(const QString &accessibleName, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    // An empty title hides the header's title line.
    void setTitle(const QString &title);
    QString subtitle() const { return m_subtitle; }
    void setSubtitle(const QString &subtitle);
    // Hides or shows the whole header.
    void setHeaderVisible(bool visible);

    // Controls at the right end of the header (the files column's toolbar); deleted with
    // the column, or when replaced. Null removes them.
    QWidget *accessory() const { return m_accessory; }
    void setAccessory(QWidget *accessory);

    QWidget *content() const { return m_content; }
    // Puts `content` in place of the current content, which is deleted.
    void setContent(QWidget *content);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateHeader();

    QString m_accessibleName;
    QString m_title;
    QString m_subtitle;
    QWidget *m_header = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_headerRow = nullptr;
    QPointer<QWidget> m_accessory;
    QPointer<QWidget> m_content;
};
