/*
 * Keeps a match between the typed list and the working files up to date without blocking the
 * window. Edits, mode changes and row changes restart a short wait; reparse() then hands copies of
 * the text and the files to a background task, whose answer fills the outcome area and decides
 * whether Apply is enabled. Two counters, one for the input and one for the files, tell whether
 * the answer shown still holds. Apply takes the same path: it sets a flag and calls reparse(), and
 * finishApply() runs at once or when the awaited answer arrives.
 */
#include "window/panels/RenameFromListSheet.h"

#include "platform/ChosenFile.h"
#include "platform/PreferencesStore.h"
#include "session/RenamePreviewViewModel.h"
#include "session/TimerScheduler.h"
#include "window/BackgroundTasks.h"
#include "window/style/Colors.h"
#include "window/ListLock.h"
#include "window/RenamerView.h"
#include "window/style/PlainToolTip.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QAction>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString matchModeKey = QStringLiteral("RenameFromListMatchMode");

// One line of text cut in the middle to the label's width (an example: both ends of a
// name tell more than its start alone).
class MiddleElidedLabel final : public QLabel
{
public:
    // The ignored width policy keeps a long name from setting the label's width, and plain text
    // keeps a name with angle brackets from being read as markup.
    explicit MiddleElidedLabel(QWidget *parent) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    // The label's own text is the cut one, so the whole text is kept apart for later widths, the
    // tooltip and screen readers.
    void setFullText(const QString &text)
    {
        m_full = text;
        setAccessibleName(text);
        setToolTip(plainToolTip(text));
        refresh();
    }
    const QString &fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        refresh();
    }

private:
    // Always cuts from the full text, so a label that grows wider gets its missing characters
    // back. A negative width counts as 0.
    void refresh() { setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, std::max(0, contentsRect().width()))); }

    QString m_full;
};

// Only 1 takes the singular; 0 reads "0 files match".
QString counted(qsizetype count, const char *singular, const char *plural)
{
    return QString::number(count) + u' ' + QString::fromUtf8(count == 1 ? singular : plural);
}

// What one background run hands back: the parsed list and its match travel together, so the counts
// shown come from the same text.
struct Parsed
{
    NameList list;
    NameList::Result result;
};

} // namespace

// The match count is there even at 0; the other parts appear only above 0. With 3 matches, 1
// unmatched file and 2 duplicates it reads "3 files match · 1 file isn’t in the list · 2 repeated
// lines ignored".
QString RenameFromListSheet::listSummary(const NameList &list, const NameList::Result &result)
{
    QStringList parts;
    parts.append(counted(result.names.size(), "file matches", "files match"));
    if (result.unmatchedFileCount > 0)
        parts.append(counted(result.unmatchedFileCount, "file isn\u2019t in the list", "files aren\u2019t in the list"));
    if (result.unusedLineCount > 0)
        parts.append(counted(result.unusedLineCount, "line matches no file", "lines match no file"));
    if (list.duplicateCount > 0)
        parts.append(counted(list.duplicateCount, "repeated line ignored", "repeated lines ignored"));
    if (list.unreadableCount > 0)
        parts.append(counted(list.unreadableCount, "line has no new name", "lines have no new name"));
    if (list.extraColumnCount > 0)
        parts.append(counted(list.extraColumnCount, "line has more than two columns", "lines have more than two columns")
                     + QStringLiteral(", so only the first two are used. Put a new name that contains commas in quotes"));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString RenameFromListSheet::modeCaption(NameList::MatchMode mode)
{
    if (mode == NameList::MatchMode::wholeName)
        return QStringLiteral("Each line names one file, with or without its extension.");
    return QStringLiteral("One line can cover several files: \u201CABC123, Blue Mug\u201D turns ABC123-1.jpg and "
                          "ABC123-2.jpg into Blue Mug-1.jpg and Blue Mug-2.jpg.");
}

RenameFromListSheet::RenameFromListSheet(RenamePreviewViewModel &model, QWidget *parent)
    : QDialog(parent), m_model(model), m_store(model.store()),
      m_scheduler(model.environment().scheduler ? model.environment().scheduler : std::make_shared<TimerScheduler>()),
      m_tasks(backgroundTasks(model)), m_files(model.fileNamesForList())
{
    setWindowTitle(QStringLiteral("Rename from List"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(520);
    // Without a store, or with a stored value that names no mode, the default from the header
    // stays. This comes before the buttons and the caption are made, because both read m_mode.
    if (m_store) {
        if (const auto stored = NameList::matchModeFromRawValue(m_store->value(matchModeKey).toString()))
            m_mode = *stored;
    }

    auto *title = new QLabel(QStringLiteral("Rename from List"), this);
    QFont titleFont = TextStyles::font(TextStyle::title2);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto *intro = new QLabel(QStringLiteral("Paste two columns: each file\u2019s current name, then its new name. Copy "
                                            "them straight from a spreadsheet, or open a CSV or text file."),
                             this);
    intro->setWordWrap(true);
    TextStyles::apply(intro, TextStyle::callout);
    Colors::useSecondaryText(intro);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("listEditor"));
    m_editor->setAccessibleName(QStringLiteral("List of names"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(TextStyles::font(TextStyle::body).pointSizeF());
    m_editor->setFont(fixed);
    m_editor->setMinimumHeight(180);
    // Two columns read best one line to a row.
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setPlaceholderText(QStringLiteral("ABC123\tBlue Ceramic Mug\nABC124\tRed Ceramic Mug"));
    // Eight character widths of the editor's own font, so the tab between the columns lines up as
    // in a plain text file.
    m_editor->setTabStopDistance(QFontMetricsF(fixed).horizontalAdvance(u' ') * 8);
    const QColor outline = Colors::withOpacity(Colors::secondaryText(palette()), 0.3 / 0.55);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit#listEditor { border: 1px solid %1; border-radius: 6px; "
                                           "padding: 2px; }")
                                .arg(outline.name(QColor::HexArgb)));
    connect(m_editor, &QPlainTextEdit::textChanged, this, &RenameFromListSheet::inputChanged);

    // Match: the two modes side by side, one of them checked.
    auto *matchLabel = new QLabel(QStringLiteral("Match"), this);
    m_modes = new QButtonGroup(this);
    m_modes->setExclusive(true);
    auto *modeRow = new QHBoxLayout;
    modeRow->setSpacing(0);
    modeRow->addWidget(matchLabel);
    modeRow->addSpacing(8);
    for (NameList::MatchMode mode : NameList::allMatchModes()) {
        auto *button = new QToolButton(this);
        button->setText(NameList::title(mode));
        button->setAccessibleName(NameList::title(mode));
        button->setCheckable(true);
        button->setChecked(mode == m_mode);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The mode's number is the button's id; the click handler casts it back and modeButton()
        // looks the button up by it.
        m_modes->addButton(button, int(mode));
        modeRow->addWidget(button);
    }
    // idClicked answers clicks, not setChecked(), so setMode() can check a button without being
    // called again.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setMode(NameList::MatchMode(id)); });
    modeRow->addStretch(1);
    m_openFile = new QPushButton(QStringLiteral("Open File\u2026"), this);
    // A push button in a dialog otherwise becomes the default while it has the focus, and Return
    // would open the file dialog instead of applying.
    m_openFile->setAutoDefault(false);
    connect(m_openFile, &QPushButton::clicked, this, &RenameFromListSheet::openListFile);
    modeRow->addWidget(m_openFile);

    m_caption = new QLabel(modeCaption(m_mode), this);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    TextStyles::apply(m_caption, TextStyle::caption);
    Colors::useSecondaryText(m_caption);

    // The outcome: the message of a failed open, or the summary with examples.
    m_outcome = new QWidget(this);
    auto *outcomeLayout = new QVBoxLayout(m_outcome);
    outcomeLayout->setContentsMargins(0, 0, 0, 0);
    outcomeLayout->setSpacing(0);

    m_errorRow = new QWidget(m_outcome);
    auto *errorLayout = new QHBoxLayout(m_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(6);
    auto *warningIcon = new QLabel(m_errorRow);
    const QColor orange = Colors::named(Colors::Named::orange);
    warningIcon->setPixmap(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle"), orange).pixmap(16, 16));
    m_error = new QLabel(m_errorRow);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    TextStyles::apply(m_error, TextStyle::callout);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, orange);
    m_error->setPalette(errorPalette);
    errorLayout->addWidget(warningIcon, 0, Qt::AlignTop);
    errorLayout->addWidget(m_error, 1);
    outcomeLayout->addWidget(m_errorRow);

    m_summaryBox = new QWidget(m_outcome);
    auto *summaryLayout = new QVBoxLayout(m_summaryBox);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->setSpacing(6);
    m_summary = new QLabel(m_summaryBox);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    TextStyles::apply(m_summary, TextStyle::callout);
    summaryLayout->addWidget(m_summary);
    QFont exampleFont = fixed;
    exampleFont.setPointSizeF(TextStyles::font(TextStyle::caption).pointSizeF());
    // The labels are made once, as many as a match is asked to return examples; showOutcome()
    // fills and hides them but adds none.
    for (int i = 0; i < NameList::defaultExampleLimit; ++i) {
        auto *example = new MiddleElidedLabel(m_summaryBox);
        example->setFont(exampleFont);
        Colors::useSecondaryText(example);
        summaryLayout->addWidget(example);
        m_examples.append(example);
    }
    outcomeLayout->addWidget(m_summaryBox);

    auto *buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    m_apply->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &RenameFromListSheet::apply);
    // Return makes a new line in the list; Ctrl+Return applies from there too.
    auto *applyKey = new QAction(this);
    applyKey->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    connect(applyKey, &QAction::triggered, this, [this] {
        // apply() itself checks only the lock, so the shortcut asks the button, which is also
        // disabled while no name matches.
        if (m_apply->isEnabled())
            apply();
    });
    addAction(applyKey);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(intro);
    layout->addWidget(m_editor, 1);
    layout->addLayout(modeRow);
    layout->addWidget(m_caption);
    layout->addWidget(m_outcome);
    layout->addSpacing(4);
    layout->addWidget(buttons);

    // Only a flag is set here; the names are fetched when the wait ends, so a burst of changes
    // costs one comparison. Unlike an edit, this leaves a waiting Apply in force.
    connect(&model, &RenamePreviewViewModel::rowsChanged, this, [this] {
        m_filesMayHaveChanged = true;
        // The answer shown may no longer hold; it is looked at again once the list rests.
        m_debounce.schedule(*m_scheduler, std::chrono::milliseconds(150), [this] { reparse(); });
    });
    onListLockChanged(model, this, [this](bool) { refreshApply(); });

    // Comes after the layout is in place, since the sheet's height is taken from it. With no list
    // yet the outcome area starts hidden and Apply disabled.
    showOutcome();
    refreshApply();
    m_debounce.schedule(*m_scheduler, std::chrono::milliseconds(150), [this] { reparse(); });
    m_editor->setFocus();
}

// Asks a running task to stop. One that finishes anyway finds its guarded pointer null and drops
// its answer.
RenameFromListSheet::~RenameFromListSheet()
{
    if (m_parsing)
        m_parsing->cancel();
}

QString RenameFromListSheet::text() const
{
    return m_editor->toPlainText();
}

// Serves clicks and calls from code alike. The button is brought in line before the early return,
// and a mode already in force is neither stored again nor matched again.
void RenameFromListSheet::setMode(NameList::MatchMode mode)
{
    if (QAbstractButton *button = m_modes->button(int(mode)); button && !button->isChecked())
        button->setChecked(true);
    if (m_mode == mode)
        return;
    m_mode = mode;
    if (m_store)
        m_store->setValue(matchModeKey, NameList::rawValue(mode));
    m_caption->setText(modeCaption(mode));
    inputChanged();
}

QToolButton *RenameFromListSheet::modeButton(NameList::MatchMode mode) const
{
    return qobject_cast<QToolButton *>(m_modes->button(int(mode)));
}

// Asks whether a label was hidden, not whether it is visible: a label counts as invisible as long
// as the sheet itself is not on screen.
QStringList RenameFromListSheet::exampleTexts() const
{
    QStringList texts;
    for (QLabel *label : m_examples) {
        if (!label->isHidden())
            texts.append(static_cast<MiddleElidedLabel *>(label)->fullText());
    }
    return texts;
}

// Runs for text edits and mode changes. The higher count makes the answer shown, and one still
// being computed, out of date at once, before the wait ends.
void RenameFromListSheet::inputChanged()
{
    ++m_inputVersion;
    // An Apply waiting for its parse stands for the text it was given; an edit after it
    // cancels it rather than applying what the user has not seen.
    m_applyWhenParsed = false;
    m_debounce.schedule(*m_scheduler, std::chrono::milliseconds(150), [this] { reparse(); });
}

// Returns true when the files differ from those last matched. Rows can change while ids and names
// stay equal; the count then stays too, and the answer shown remains good without another parse.
bool RenameFromListSheet::refreshFiles()
{
    if (!m_filesMayHaveChanged)
        return false;
    m_filesMayHaveChanged = false;
    QList<QPair<QUuid, QString>> files = m_model.fileNamesForList();
    if (files == m_files)
        return false;
    m_files = std::move(files);
    ++m_filesVersion;
    return true;
}

// With (3, 1) shown, an edit moves the counts to (4, 1) and the answer is no longer current. A new
// sheet starts with (0, 0) on both sides, so its empty list counts as answered.
bool RenameFromListSheet::isCurrent() const
{
    return !m_parsing && m_shownVersions == qMakePair(m_inputVersion, m_filesVersion);
}

void RenameFromListSheet::reparse()
{
    // apply() comes here without waiting, so a wait still running is ended to avoid a second pass.
    m_debounce.cancel();
    // Must come before the counts are read, since it may raise the count of the files.
    refreshFiles();
    const QPair<quint64, quint64> versions(m_inputVersion, m_filesVersion);
    // Nothing to compute: a waiting Apply can finish at once with the names already shown.
    if (isCurrent()) {
        if (m_applyWhenParsed)
            finishApply();
        return;
    }
    // A waiting Apply loses nothing by this return, since the running task's answer looks at the
    // flag when it arrives.
    if (m_parsing && m_parsingVersions == versions)
        return; // the answer on its way is the one wanted
    if (m_parsing)
        m_parsing->cancel();

    const QString text = m_editor->toPlainText();
    // Text to match takes the place of an earlier open error. With an empty editor the message
    // stays, as there is no summary to show instead.
    if (!text.isEmpty())
        setOpenError(std::nullopt);
    const NameList::MatchMode mode = m_mode;
    // Numbers the runs, so an overtaken answer can be told from the newest one even when both were
    // asked for.
    const int generation = ++m_parseGeneration;
    m_parsingVersions = versions;
    QPointer<RenameFromListSheet> self(this);
    // The task works on copies of the text, files and mode and never touches the sheet, so the
    // user can go on editing meanwhile.
    m_parsing = runTask<Parsed>(
        m_tasks,
        [text, pairs = m_files, mode](const CancelToken &token) {
            Parsed parsed;
            parsed.list = NameList::parse(text);
            // A cancelled run skips the matching. Its half-filled answer does no harm, because the
            // receiver drops cancelled runs.
            if (token.isCancelled())
                return parsed;
            QList<NameList::File> files;
            files.reserve(pairs.size());
            for (const auto &[id, name] : pairs)
                files.append({id, name});
            parsed.result = parsed.list.apply(files, mode, NameList::defaultExampleLimit);
            return parsed;
        },
        [self, generation, versions](Parsed &&parsed, const CancelToken &token) {
            // An answer is dropped when the sheet is gone, the run was cancelled or a newer run
            // has started.
            if (!self || token.isCancelled() || generation != self->m_parseGeneration)
                return;
            // Cleared first, because isCurrent() is false as long as a run is noted; listeners of
            // listMatched() then find the sheet in its settled state.
            self->m_parsing.reset();
            self->m_list = std::move(parsed.list);
            self->m_result = std::move(parsed.result);
            // The counts taken when the run began, not those of now: an edit made meanwhile must
            // leave this answer marked as out of date.
            self->m_shownVersions = versions;
            self->showOutcome();
            self->refreshApply();
            emit self->listMatched();
            // Last, because it may close the sheet; the outcome is shown and announced before
            // that.
            if (self->m_applyWhenParsed)
                self->finishApply();
        });
}

void RenameFromListSheet::showOutcome()
{
    // Lines without a new name count as a list too, so that pasting a single column gets an
    // explanation instead of an empty space.
    const bool hasList = !m_list.entries.isEmpty() || m_list.unreadableCount > 0;
    m_errorRow->setVisible(m_openError.has_value());
    if (m_openError)
        m_error->setText(*m_openError);
    // An open error takes the place of the summary; the two are not shown together.
    m_summaryBox->setVisible(!m_openError && hasList);
    if (!m_openError && hasList) {
        m_summary->setText(listSummary(m_list, m_result));
        for (qsizetype i = 0; i < m_examples.size(); ++i) {
            auto *label = static_cast<MiddleElidedLabel *>(m_examples[i]);
            // With 2 examples, the first two labels are filled and the rest hidden, so they take
            // no height.
            const bool shown = i < m_result.examples.size();
            label->setVisible(shown);
            if (shown)
                label->setFullText(m_result.examples[i].first + QStringLiteral("  \u2192  ")
                                   + m_result.examples[i].second);
        }
    }
    m_outcome->setVisible(m_openError.has_value() || hasList);
    // The sheet is as tall as what it shows.
    if (layout()) {
        // The layout has to take in the new visibility and texts before it is asked for a height.
        // The width is fixed, so only the height follows the wrapped lines.
        layout()->activate();
        resize(width(), layout()->totalHeightForWidth(width()));
    }
}

// Judged by the last answer, so the button stays usable while a newer parse runs; finishApply()
// checks again with the new result.
void RenameFromListSheet::refreshApply()
{
    m_apply->setEnabled(!m_result.names.isEmpty() && !isListLocked(m_model));
}

void RenameFromListSheet::apply()
{
    if (isListLocked(m_model))
        return;
    // Set before reparse(), which may finish the apply within the call when the answer is current.
    m_applyWhenParsed = true;
    reparse();
}

// The conditions are tested again because the list may have been locked, or the new answer may
// match nothing, since Apply was pressed. The sheet then stays open, and the cleared flag keeps a
// later answer from applying by itself.
void RenameFromListSheet::finishApply()
{
    m_applyWhenParsed = false;
    if (m_result.names.isEmpty() || isListLocked(m_model))
        return;
    m_model.applyListNames(m_result.names);
    accept();
}

void RenameFromListSheet::setOpenError(const std::optional<QString> &error)
{
    // An unchanged message skips the new layout and resize; reparse() calls this for each run with
    // text.
    if (m_openError == error)
        return;
    m_openError = error;
    showOutcome();
}

// The file goes through two answers that come later: the chosen path, then the text read and
// decoded in the background. Setting that text in the editor counts as an edit, so the usual wait
// and parse follow.
void RenameFromListSheet::openListFile()
{
    FilePanelRequest request;
    request.mode = FilePanelRequest::Mode::open;
    request.acceptLabel = QStringLiteral("Open");
    request.message = QStringLiteral("Choose a CSV or text file with current and new names.");
    request.nameFilters = {QStringLiteral("Lists (*.csv *.tsv *.txt *.text)"), QStringLiteral("All files (*)")};
    request.folderMemory = m_model.store();

    // The sheet may be closed while the file dialog or the read is still under way, so both
    // answers check this pointer first.
    QPointer<RenameFromListSheet> self(this);
    FilePanel::orStandard(m_chooser)(this, request, [self](const std::optional<QString> &path) {
        if (!path || !self)
            return;
        // No failure but no text means that the bytes were read and could not be decoded.
        struct Loaded
        {
            ChosenFile::Failure failure = ChosenFile::Failure::none;
            std::optional<QString> text;
        };
        runTask<Loaded>(
            self->m_tasks,
            [path = *path](const CancelToken &) {
                ChosenFile::Contents contents = ChosenFile::read(path, maxListFileSize);
                Loaded loaded{contents.failure, std::nullopt};
                if (contents.failure == ChosenFile::Failure::none)
                    loaded.text = NameList::decodeText(contents.bytes);
                return loaded;
            },
            [self, name = QFileInfo(*path).fileName()](Loaded &&loaded, const CancelToken &) {
                if (!self)
                    return;
                // Each failure returns before the editor is touched, so the list already there
                // survives.
                switch (loaded.failure) {
                case ChosenFile::Failure::none: break;
                case ChosenFile::Failure::tooLarge:
                    self->setOpenError(u'\u201C' + name
                                       + QStringLiteral("\u201D is too large for a list (more than 16 MB)."));
                    return;
                case ChosenFile::Failure::unreadable:
                case ChosenFile::Failure::notRegular:
                    self->setOpenError(QStringLiteral("Couldn\u2019t read \u201C") + name + QStringLiteral("\u201D."));
                    return;
                }
                if (!loaded.text) {
                    self->setOpenError(u'\u201C' + name + QStringLiteral("\u201D isn\u2019t a text file."));
                    return;
                }
                // Cleared here as well as in reparse(), which leaves the message alone when the
                // text is empty: an empty file would otherwise keep an old error on screen.
                self->setOpenError(std::nullopt);
                self->m_editor->setPlainText(*loaded.text);
            });
    });
}

// The view is the parent, so Qt deletes the sheet with it at the latest.
QDialog *makeRenameFromListSheet(RenamerView &view)
{
    return new RenameFromListSheet(view.model(), &view);
}
