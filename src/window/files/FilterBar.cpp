/*
 * Edits the controller's filters and mirrors them back, with the model holding the truth. Typing
 * and the clear buttons only write to the model; its filtersChanged signal then runs
 * syncFromModel, which updates the field and the buttons' visibility. Focus travels both ways as
 * well: the event filter reports the field's focus to the view, and the view's
 * filterFocusedChanged can bring the focus into the field.
 */
#include "window/files/FilterBar.h"

#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/files/FacetMenus.h"
#include "window/files/FileTable.h"
#include "window/RenamerView.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

void FilterField::keyPressEvent(QKeyEvent *event)
{
    // Only a bare Escape counts; with a modifier the key goes to the line edit as usual. Accepting
    // the event keeps it from travelling on to the parent widgets.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit escapePressed();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

FilterBar::FilterBar(RenamerView &view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("filterBar"));
    RenamePreviewViewModel &model = view.model();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setSpacing(5);

    const QColor secondary = Colors::secondaryText(palette());
    // Both symbols are drawn as tall as a line of caption text, so they grow with the font.
    const int captionHeight = QFontMetrics(TextStyles::font(TextStyle::caption)).height();
    m_symbol = new QLabel(this);
    m_symbol->setPixmap(SymbolIcons::icon(QStringLiteral("magnifyingglass"), secondary)
                            .pixmap(QSize(captionHeight, captionHeight), devicePixelRatioF()));
    m_symbol->setAccessibleName(QStringLiteral("Search"));
    layout->addWidget(m_symbol);

    m_field = new FilterField(this);
    m_field->setObjectName(QStringLiteral("filterField"));
    m_field->setPlaceholderText(QStringLiteral("Filter files"));
    m_field->setAccessibleName(QStringLiteral("Filter files"));
    m_field->setFrame(false);
    m_field->setMinimumWidth(70);
    // The field takes what the menus and buttons leave, down to its minimum: the menus'
    // labels ("Kind: Images") stay whole before the field grows.
    m_field->setSizePolicy(QSizePolicy::Ignored, m_field->sizePolicy().verticalPolicy());
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    TextStyles::apply(m_field, TextStyle::callout);
    // Plain: no field background of its own, the bar's shows through.
    QPalette fieldColours = m_field->palette();
    fieldColours.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldColours);
    // The bar watches the field's focus events from outside, which spares FilterField any
    // knowledge of the view.
    m_field->installEventFilter(this);
    layout->addWidget(m_field, 1);

    m_clearText = new QToolButton(this);
    m_clearText->setObjectName(QStringLiteral("clearTextButton"));
    m_clearText->setAutoRaise(true);
    m_clearText->setIcon(SymbolIcons::icon(QStringLiteral("xmark.circle.fill"), secondary));
    m_clearText->setIconSize(QSize(captionHeight, captionHeight));
    m_clearText->setToolTip(QStringLiteral("Clear text filter"));
    m_clearText->setAccessibleName(QStringLiteral("Clear text filter"));
    // Without focus of its own, a click on this button leaves the caret in the field and typing
    // can go on.
    m_clearText->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_clearText);

    m_kinds = FacetMenu::kinds(model, this);
    m_extensions = FacetMenu::extensions(model, this);
    layout->addWidget(m_kinds);
    layout->addWidget(m_extensions);

    m_clearAll = new QToolButton(this);
    m_clearAll->setObjectName(QStringLiteral("clearAllFiltersButton"));
    m_clearAll->setAutoRaise(true);
    m_clearAll->setText(QStringLiteral("Clear"));
    m_clearAll->setAccessibleName(QStringLiteral("Clear all filters"));
    m_clearAll->setToolTip(QStringLiteral("Clear all filters"));
    TextStyles::apply(m_clearAll, TextStyle::caption);
    layout->addWidget(m_clearAll);

    // textEdited fires for the user's edits only. The setText in syncFromModel does not raise it,
    // so the model's text is not written back in a loop.
    connect(m_field, &QLineEdit::textEdited, this, &FilterBar::textEdited);
    // Filters are cleared before the focus moves. The table is looked up at each press, since it
    // is not handed to this bar; when none is found the field just gives up its focus.
    connect(m_field, &FilterField::escapePressed, this, [this] {
        m_view.model().clearFilters();
        m_view.setFilterFocused(false);
        if (FileTable *table = m_view.findChild<FileTable *>())
            table->setFocus(Qt::ShortcutFocusReason);
        else
            m_field->clearFocus();
    });
    // Empties the text filter alone. The field is not touched here: syncFromModel empties it when
    // the model reports the change.
    connect(m_clearText, &QToolButton::clicked, this, [this] {
        m_view.model().setFilterText(QString());
    });
    connect(m_clearAll, &QToolButton::clicked, this, [this] { m_view.model().clearFilters(); });
    connect(&model, &RenamePreviewViewModel::filtersChanged, this, &FilterBar::syncFromModel);
    // The hasFocus test matters when the user clicks into the field: the resulting FocusIn sets
    // the flag and may lead back here, and selecting all would then undo the caret position just
    // chosen. The text is selected only when the request comes from elsewhere, ready to be typed
    // over.
    connect(&view, &RenamerView::filterFocusedChanged, this, [this] {
        if (m_view.filterFocused() && !m_field->hasFocus()) {
            m_field->setFocus(Qt::ShortcutFocusReason);
            m_field->selectAll();
        }
    });
    // Takes over a filter that was set before this bar existed, and sets the first visibility of
    // both clear buttons.
    syncFromModel();
}

void FilterBar::textEdited(const QString &text)
{
    m_view.model().setFilterText(text);
}

void FilterBar::syncFromModel()
{
    RenamePreviewViewModel &model = m_view.model();
    // Taken only when it differs: setText would move the caret of a user typing inside.
    if (m_field->text() != model.filterText())
        m_field->setText(model.filterText());
    // The filter matches new names too: whenever it turns to a text, typed or set
    // elsewhere, every name still pending is needed.
    if (model.filterText() != m_lastText) {
        // Stored before the request, so a filtersChanged raised during it finds the text unchanged
        // and does not ask again. Changes of kind or extension also arrive here, but with the same
        // text they request nothing. Going from "a" to "ab" requests once more; going to an empty
        // text only records it.
        m_lastText = model.filterText();
        if (!m_lastText.isEmpty())
            model.requestAllNames(false);
    }
    m_clearText->setVisible(!model.filterText().isEmpty());
    m_clearAll->setVisible(model.hasActiveFilter());
}

bool FilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn)
            m_view.setFilterFocused(true);
        else if (event->type() == QEvent::FocusOut)
            m_view.setFilterFocused(false);
    }
    // The focus events are only observed: the base class returns false, so the field still handles
    // them itself and shows its caret.
    return QWidget::eventFilter(watched, event);
}
