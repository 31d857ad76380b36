#pragma once

#include <QLineEdit>
#include <QWidget>

class FacetMenu;
class QLabel;
class QToolButton;
class RenamerView;

// The search field of the filter bar. Escape clears every filter (the list filter of
// Rename from List included) and hands the focus to the file table.
class FilterField final : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

signals:
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The first row of the file list: a search symbol, the search field "Filter files", a
// button that empties the text (while there is text), the Kind and Extension menus and
// "Clear", which clears every filter (while any is active).
//
// The field writes the controller's filter text as it is edited and shows the
// controller's text when that changes elsewhere. A text that is not empty makes the
// controller compute every pending new name, since the filter also matches new names.
// The field's focus is the view's filterFocused.
class FilterBar final : public QWidget
{
    Q_OBJECT

public:
    explicit FilterBar(RenamerView &view, QWidget *parent = nullptr);

    FilterField *field() const { return m_field; }
    QToolButton *clearTextButton() const { return m_clearText; }
    FacetMenu *kindMenu() const { return m_kinds; }
    FacetMenu *extensionMenu() const { return m_extensions; }
    QToolButton *clearAllButton() const { return m_clearAll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncFromModel();
    void textEdited(const QString &text);

    RenamerView &m_view;
    QString m_lastText;
    QLabel *m_symbol = nullptr;
    FilterField *m_field = nullptr;
    QToolButton *m_clearText = nullptr;
    FacetMenu *m_kinds = nullptr;
    FacetMenu *m_extensions = nullptr;
    QToolButton *m_clearAll = nullptr;
};
