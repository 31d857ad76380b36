/*
 * Builds the dialog around one request editor and drives it from two flags, m_working and
 * m_failed. The constructor assembles the rows; showState() then derives the Generate button, the
 * visible rows and the height from the flags and the text, and has to run again whenever one of
 * these changes. startGenerating() hands the text to the supplied function, whose answer comes
 * back through finishGenerating(), which either closes the sheet or shows the failure line.
 * Clicking an example only fills the editor, while Return in the editor clicks Generate.
 */
#include "AIAssistSheet.h"

#include "ExampleButton.h"
#include "RoundedFrame.h"
#include "platform/Text.h"
#include "window/style/Colors.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes the symbol as tall as a line of `font`, so that it matches text set in that font beside
// it, and renders it at the parent's pixel ratio to stay sharp on scaled screens. The parent must
// not be null, since its pixel ratio is read here.
QLabel *symbolLabel(const QString &symbol, const QFont &font, std::optional<QColor> tint, QWidget *parent)
{
    auto *label = new QLabel(parent);
    const int size = QFontMetrics(font).height();
    const QIcon icon = tint ? SymbolIcons::icon(symbol, *tint) : SymbolIcons::icon(symbol);
    label->setPixmap(icon.pixmap(QSize(size, size), parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

AIAssistSheet::AIAssistSheet(Generate generate, QWidget *parent) : QDialog(parent), m_generate(std::move(generate))
{
    setWindowTitle(QStringLiteral("Describe the renamer"));
    setWindowModality(Qt::WindowModal);
    // The width has to be fixed because fitHeight() computes the height for exactly this width.
    setFixedWidth(sheetWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(buildTitle());

    auto *explanation = new QLabel(QStringLiteral("Say what you want in plain English. The result is added as a new "
                                                  "renamer you can review and tweak. Nothing is renamed automatically."),
                                   this);
    explanation->setWordWrap(true);
    TextStyles::apply(explanation, TextStyle::callout);
    Colors::useSecondaryText(explanation);
    layout->addWidget(explanation);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("request"));
    m_editor->setAccessibleName(QStringLiteral("Request"));
    m_editor->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of typing a tab character into the request.
    m_editor->setTabChangesFocus(true);
    m_editor->viewport()->setAutoFillBackground(false);
    TextStyles::apply(m_editor, TextStyle::body);
    // Shown only while the text is empty: a request of blanks hides it.
    m_editor->setPlaceholderText(QStringLiteral("e.g. add the date as a prefix and title-case the name"));
    QPalette editorPalette = m_editor->palette();
    // The colour is set for each group, so the placeholder looks the same when the window is
    // inactive or the editor is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        editorPalette.setColor(group, QPalette::PlaceholderText,
                               Colors::withOpacity(Colors::secondaryText(editorPalette), 0.6));
    // The editor has no ground of its own: RoundedFrame paints the base colour beneath it, taken
    // from the frame's own palette, which this change does not touch.
    editorPalette.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(editorPalette);
    // Lets eventFilter() handle Return before the editor can insert a line break.
    m_editor->installEventFilter(this);
    auto *editorFrame = new RoundedFrame(m_editor, 3, this);
    editorFrame->setFixedHeight(editorHeight);
    layout->addWidget(editorFrame);
    // showState() uses widgets that are created further down, so nothing between here and the end
    // of the constructor may change the text.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &AIAssistSheet::showState);

    layout->addWidget(buildExamples());
    layout->addWidget(buildFailureLine());
    layout->addWidget(buildBottomRow());

    m_editor->setFocus();
    // Comes last because it needs the Generate button, the progress row and the failure line to
    // exist, and gives the sheet its first height.
    showState();
}

QStringList AIAssistSheet::examples()
{
    return {
        QStringLiteral("Add the date as a prefix"),
        QStringLiteral("Replace spaces with underscores and make it lowercase"),
        QStringLiteral("Put INV- in front and a 3-digit number at the end"),
        QStringLiteral("Title case and remove the word DRAFT"),
    };
}

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// AIFailure gains one. `none` shares the general text only to complete the switch;
// finishGenerating() never asks for it.
QString AIAssistSheet::failureText(AIFailure failure)
{
    switch (failure) {
    case AIFailure::notLocal:
        return QStringLiteral("The AI model server is not on this computer; nothing is sent to it.");
    case AIFailure::notAnswering:
        return QStringLiteral("The AI model server isn\u2019t answering. Check that it is running, then try again.");
    case AIFailure::gaveUp:
        return QStringLiteral("The AI model server stopped responding. Try again in a moment.");
    case AIFailure::serverError:
        return QStringLiteral("The AI model server answered with an error. Try again in a moment.");
    case AIFailure::none:
    case AIFailure::unusableAnswer:
        break;
    }
    return QStringLiteral("Couldn\u2019t build a renamer from that. Try rephrasing.");
}

// isVisible() is also false while the sheet itself is hidden, so this returns an empty string
// before the sheet is shown and after it closes, even if hasFailed() is true.
QString AIAssistSheet::shownFailure() const
{
    return m_failureLine->isVisible() ? m_failureText->text() : QString();
}

QWidget *AIAssistSheet::buildTitle()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QFont font = TextStyles::font(TextStyle::title2, QApplication::font(this));
    font.setWeight(QFont::Bold);
    layout->addWidget(symbolLabel(QStringLiteral("sparkles"), font, std::nullopt, row));
    auto *title = new QLabel(QStringLiteral("Describe the renamer"), row);
    title->setFont(font);
    layout->addWidget(title, 1);
    return row;
}

QWidget *AIAssistSheet::buildExamples()
{
    // Two rows of two, each example whole, wrapped within its half of the row where it is
    // longer than that.
    auto *grid = new QWidget(this);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(2);
    const QStringList texts = examples();
    // The index fills the grid row by row: 0 and 1 go to row 0, 2 and 3 to row 1, so example 3
    // lands in row 1, column 1. More examples would simply add rows.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString example = texts.at(i);
        auto *button = new ExampleButton(example, grid);
        TextStyles::apply(button, TextStyle::caption);
        // The example is captured by value because the click comes long after this loop has ended.
        // Setting the text emits textChanged, which runs showState() and so enables Generate
        // unless a generation is running.
        connect(button, &QPushButton::clicked, this, [this, example] {
            // Replaces what was typed; a failure line stays until the next Generate.
            m_editor->setPlainText(example);
            m_editor->moveCursor(QTextCursor::End);
            m_editor->setFocus();
        });
        m_exampleButtons.append(button);
        layout->addWidget(button, int(i / 2), int(i % 2));
    }
    // Equal stretch gives both columns the same share of spare width, whatever the length of their
    // texts.
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    return grid;
}

QWidget *AIAssistSheet::buildFailureLine()
{
    m_failureLine = new QWidget(this);
    m_failureLine->setObjectName(QStringLiteral("failureLine"));
    auto *layout = new QHBoxLayout(m_failureLine);
    layout->setContentsMargins(0, 0, 0, 0);
    const QColor orange = Colors::named(Colors::Named::orange);
    const QFont font = TextStyles::font(TextStyle::caption, QApplication::font(this));
    // Aligned to the top, so the symbol stays beside the first line when the message wraps.
    layout->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle"), font, orange, m_failureLine), 0, Qt::AlignTop);
    // The default text is only a start value: finishGenerating() sets the fitting one before the
    // line is first shown.
    m_failureText = new QLabel(failureText(), m_failureLine);
    m_failureText->setTextFormat(Qt::PlainText);
    m_failureText->setFont(font);
    m_failureText->setWordWrap(true);
    QPalette palette = m_failureText->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, orange);
    m_failureText->setPalette(palette);
    layout->addWidget(m_failureText, 1);
    return m_failureLine;
}

QWidget *AIAssistSheet::buildBottomRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 0);

    m_progressRow = new QWidget(row);
    auto *progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(m_progressRow);
    // A range from 0 to 0 makes the bar a busy indicator, as there is no progress to measure.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Thinking\u2026"));
    m_progress->setFixedSize(48, 10);
    progressLayout->addWidget(m_progress);
    auto *thinking = new QLabel(QStringLiteral("Thinking\u2026"), m_progressRow);
    Colors::useSecondaryText(thinking);
    progressLayout->addWidget(thinking);
    layout->addWidget(m_progressRow);

    layout->addStretch(1);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), row);
    // Keeps Cancel from becoming the default button when it has the focus; that role stays with
    // Generate.
    m_cancelButton->setAutoDefault(false);
    // Closes the sheet without touching m_working or the running generation.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(m_cancelButton);
    m_generateButton = new QPushButton(QStringLiteral("Generate"), row);
    m_generateButton->setDefault(true);
    connect(m_generateButton, &QPushButton::clicked, this, &AIAssistSheet::startGenerating);
    layout->addWidget(m_generateButton);
    return row;
}

QString AIAssistSheet::text() const
{
    return m_editor->toPlainText();
}

// The one condition for starting, shared by the button's state, the Return key and
// startGenerating(), so that they cannot disagree.
bool AIAssistSheet::canGenerate() const
{
    return !m_working && !Text::isBlank(text());
}

void AIAssistSheet::startGenerating()
{
    if (!canGenerate())
        return;
    // The flags must be set before m_generate is called. If the answer came inside that call with
    // m_working still false, finishGenerating() would ignore it, and setting the flag afterwards
    // would leave the sheet working for good.
    m_working = true;
    m_failed = false;
    showState();
    // The answer may come at once, inside this call, or after the sheet has closed.
    QPointer<AIAssistSheet> self(this);
    m_generate(text(), [self](AIFailure failure) {
        if (self)
            self->finishGenerating(failure);
    });
}

void AIAssistSheet::finishGenerating(AIFailure failure)
{
    // Only the first answer to a generation counts; a repeated one finds m_working already false
    // and changes nothing.
    if (!m_working)
        return;
    m_working = false;
    if (failure == AIFailure::none) {
        accept();
        return;
    }
    m_failed = true;
    // The text is set before showState(), because a longer message may wrap onto more lines and
    // fitHeight() has to measure it.
    m_failureText->setText(failureText(failure));
    showState();
}

void AIAssistSheet::showState()
{
    // Hidden rows take no room in the layout, so the height is fitted only after the visibility is
    // settled.
    m_generateButton->setEnabled(canGenerate());
    m_progressRow->setVisible(m_working);
    m_failureLine->setVisible(m_failed);
    fitHeight();
}

void AIAssistSheet::fitHeight()
{
    QLayout *layout = this->layout();
    // Makes the layout take in the rows just shown or hidden now, not at the next event, so that
    // the height below is not a stale one.
    layout->activate();
    // Wrapped labels and example buttons grow taller as they get narrower, so the height is asked
    // for at the sheet's width; a plain size hint could assume another width.
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(sheetWidth)
                                                   : layout->totalSizeHint().height();
    setFixedHeight(height);
}

bool AIAssistSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Return is the way to type a line break. Without Shift, Return clicks the
            // button, so it takes the same path as the mouse.
            if (key->modifiers() & Qt::ShiftModifier)
                m_editor->insertPlainText(QStringLiteral("\n"));
            else if (canGenerate())
                m_generateButton->click();
            // Never a line break from Return itself, and nothing while working.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
