/*
 * Signals from the view and its model end in refresh(), which redraws the names from the current
 * row and compares the file and its metadata needs with the last load it asked for. If they
 * differ, startLoad() runs, at once or after the delay, and reads a copy of the file record on
 * another thread; its result comes back to showInformation(), which builds the grid.
 * m_loadGeneration ties these steps together: it goes up whenever the wanted load changes, so an
 * older result is dropped on arrival. Widgets and members are touched on the window's thread only.
 */
#include "window/preview/PreviewPane.h"

#include "platform/PreferenceNotifier.h"
#include "session/RenamePreviewViewModel.h"
#include "window/style/Colors.h"
#include "window/preview/FilePreviewWidget.h"
#include "window/preview/PreviewPaneExplanation.h"
#include "window/preview/PreviewPaneLayout.h"
#include "window/preview/PreviewPaneSelection.h"
#include "window/RenamerView.h"
#include "window/preview/ResizableSplit.h"
#include "window/style/TextStyles.h"

#include <QFrame>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

// A label of names or values: wraps, can be selected and copied, and shows its text as it
// is ("<b>Trip</b>.txt" is a name, not markup).
QLabel *textLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // The width hint is ignored, so a long name wraps in the column instead of widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Without a colour the text gets the secondary one: a default QColor is not valid, which is how
// the two cases are told apart.
QLabel *captionLabel(const QString &text, QWidget *parent, const QColor &color = {})
{
    QLabel *label = textLabel(text, parent);
    TextStyles::apply(label, TextStyle::caption);
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    } else {
        Colors::useSecondaryText(label);
    }
    return label;
}

// Deleting a layout item leaves its widget alive, so both are deleted, the widget first while the
// item can still name it. An item without a widget gives null, which is fine to delete, but
// widgets inside a nested layout would stay.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Two lines stacked 2 pixels apart: the heading and the text, one element for screen readers.
QWidget *namedStack(const QString &heading, QWidget *parent, QLabel **body, QVBoxLayout **bodyLayout = nullptr)
{
    auto *stack = new QWidget(parent);
    auto *layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(captionLabel(heading, stack));
    // Callers ask for `body`, one label whose text they set later, or for `bodyLayout`, an empty
    // layout for a number of lines that changes. The heading is outside both, so refilling them
    // leaves it alone.
    if (body) {
        *body = textLabel(QString(), stack);
        layout->addWidget(*body);
    }
    if (bodyLayout) {
        auto *inner = new QVBoxLayout;
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(2);
        layout->addLayout(inner);
        *bodyLayout = inner;
    }
    stack->setAccessibleName(heading);
    return stack;
}

} // namespace

// The pane keeps a reference to `view`, which must outlive it. The stack has two pages: the
// placeholder, and the split with the picture and the details.
PreviewPane::PreviewPane(RenamerView &view, QWidget *parent)
    : QWidget(parent), m_view(view), m_source(MetadataSource::files())
{
    setAccessibleName(QStringLiteral("Preview"));
    // A child widget does not paint its own background unless this is set; it then uses the
    // palette's Window colour, changed below.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Colors::controlBackground(palette()));
    setPalette(background);

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_placeholder = new QLabel(QStringLiteral("Select a file to preview it"), this);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    Colors::useSecondaryText(m_placeholder);
    m_stack->addWidget(m_placeholder);

    auto *pictureFrame = new QWidget;
    auto *pictureLayout = new QVBoxLayout(pictureFrame);
    pictureLayout->setContentsMargins(8, 8, 8, 8);
    m_filePreview = new FilePreviewWidget(pictureFrame);
    pictureLayout->addWidget(m_filePreview);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always there, the width left for the wrapping labels does not depend on how
    // tall their text is, so they do not wrap anew when the details grow past the view.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("previewDetails"));
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    m_count = captionLabel(QString(), m_column);
    column->addWidget(m_count);
    column->addWidget(namedStack(QStringLiteral("Current Name"), m_column, &m_oldName));
    m_newName = namedStack(QStringLiteral("New Name"), m_column, nullptr, &m_newNameLayout);
    column->addWidget(m_newName);
    m_grid = new QWidget(m_column);
    column->addWidget(m_grid);
    column->addStretch(1);
    m_scroll->setWidget(m_column);

    m_split = new ResizableSplit(pictureFrame, m_scroll, this);
    m_stack->addWidget(m_split);
    // Needed here although setBeside() calls it too: m_beside starts as true, so a first
    // setBeside(true) returns early and would leave the split without its functions and direction.
    placeDetails();

    m_previousSelection = view.selectedRows();
    connect(&view, &RenamerView::selectedRowsChanged, this, &PreviewPane::selectionChanged);
    connect(&view, &RenamerView::previewedIDChanged, this, &PreviewPane::refresh);
    connect(&view.model(), &RenamePreviewViewModel::stateChanged, this, &PreviewPane::refresh);
    connect(&view.preferences(), &PreferenceNotifier::valueChanged, this, [this](const QString &key) {
        if (key == PreviewPaneLayout::detailsHeightKey || key == PreviewPaneLayout::detailsWidthKey)
            m_split->relayout();
    });
    // Picks a file for the selection that is already there. Nothing loads yet: the pane is not
    // visible while it is being built, so refresh() returns at once and showEvent() starts the
    // first load.
    selectionChanged();
    refresh();
}

PreviewPane::~PreviewPane() = default;

void PreviewPane::setBeside(bool beside)
{
    if (beside == m_beside)
        return;
    m_beside = beside;
    placeDetails();
}

// Counts from the next load on; information already read or being read keeps the source it began
// with.
void PreviewPane::setMetadataSource(const MetadataSource &source)
{
    m_source = source;
}

bool PreviewPane::showsPlaceholder() const
{
    return m_stack->currentWidget() == m_placeholder;
}

void PreviewPane::placeDetails()
{
    const bool beside = m_beside;
    // Stacked parts share the height, parts side by side the width, so each arrangement stores its
    // own size. The functions below hold copies of `beside` and `key`, and so must be set again
    // whenever m_beside changes.
    const QString key = beside ? PreviewPaneLayout::detailsHeightKey : PreviewPaneLayout::detailsWidthKey;
    PreferenceNotifier *preferences = &m_view.preferences();
    m_split->setFit([beside](double proposed, double available) {
        return PreviewPaneLayout::clampDetailsSize(beside, proposed, available);
    });
    m_split->setChosen([preferences, key] { return PreviewPaneLayout::storedSize(preferences->value(key), 0); },
                       [preferences, key](double size) { preferences->setValue(key, size); });
    // Beside the list the parts are stacked; below it they stand side by side.
    m_split->setHorizontal(!beside);
}

void PreviewPane::selectionChanged()
{
    const QSet<QUuid> selection = m_view.selectedRows();
    const RenamePreviewViewModel &model = m_view.model();
    // The visible ids are passed as a function, so the list is built only if the choice calls for
    // it.
    const std::optional<QUuid> shown =
        shownSelection(m_view.previewedID(), m_previousSelection, selection, [&model] {
            QList<QUuid> ids;
            ids.reserve(model.visibleRows().size());
            for (const RenameRow &row : model.visibleRows())
                ids.append(row.id);
            return ids;
        });
    m_previousSelection = selection;
    m_view.setPreviewedID(shown);
    // The count in the header follows the selection even when the shown file stays.
    refresh();
}

void PreviewPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}

void PreviewPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden pane reads no file; shown again, it starts afresh with the file at once.
    m_delay.cancel();
    // A read already running is not stopped; the new number makes its result count as outdated
    // when it arrives.
    ++m_loadGeneration;
    // An empty key differs from every LoadKey, so the next refresh() loads again even for the same
    // file. With m_previewURL empty as well, that load skips the delay.
    m_key.reset();
    m_loaded.reset();
    m_previewURL.reset();
    m_filePreview->setUrl(std::nullopt);
}

void PreviewPane::refresh()
{
    if (!isVisible())
        return;
    const auto rowAndItem = m_view.model().rowAndItem(m_view.previewedID());
    if (!rowAndItem) {
        // Forgetting the row makes showRow() run again if the same row comes back later.
        m_row.reset();
        m_item.reset();
        m_stack->setCurrentWidget(m_placeholder);
    } else {
        m_item = rowAndItem->second;
        // The labels are rebuilt only for a changed row, so text the user has selected in them
        // survives other changes of the model's state.
        if (m_row != rowAndItem->first) {
            m_row = rowAndItem->first;
            showRow(*m_row);
        }
        const qsizetype selected = m_view.selectedRows().size();
        m_count->setText(QStringLiteral("Showing 1 of %1 selected files").arg(selected));
        m_count->setVisible(selected >= 2);
        m_stack->setCurrentWidget(m_split);
    }

    const std::optional<RenameSequence> renamer = m_view.model().selectedRenamer();
    LoadKey key;
    if (m_item) {
        key.url = m_item->url();
        key.needs = FileInformation::previewNeeds(*m_item, renamer);
    }
    // The needs are part of the key, so a renamer that wants other metadata causes a new load of
    // the same file.
    if (key != m_key) {
        m_key = key;
        ++m_loadGeneration;
        m_delay.cancel();
        if (!m_item) {
            m_loaded.reset();
            m_previewURL.reset();
            m_filePreview->setUrl(std::nullopt);
        } else if (m_previewURL) {
            const std::shared_ptr<Scheduler> &scheduler = m_view.model().environment().scheduler;
            if (scheduler)
                m_delay.schedule(*scheduler, loadDelay, [this] { startLoad(); });
            else
                startLoad();
        } else {
            startLoad();
        }
    }
    // Runs without waiting for the load, so information that belongs to another file goes now.
    showInformation();
}

void PreviewPane::startLoad()
{
    if (!m_item)
        return;
    m_previewURL = m_item->url();
    m_filePreview->setUrl(m_previewURL);
    const quint64 generation = m_loadGeneration;
    const MetadataNeeds needs = FileInformation::previewNeeds(*m_item, m_view.model().selectedRenamer());
    auto *watcher = new QFutureWatcher<FileItem>(this);
    // Connected before the future is set, so that a load that ends quickly is not missed. If the
    // key changes while load 4 runs, the number becomes 5, and load 4 only deletes its watcher.
    connect(watcher, &QFutureWatcher<FileItem>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A newer file or need overtook this load.
        if (generation != m_loadGeneration)
            return;
        m_loaded = watcher->result();
        showInformation();
    });
    // The work gets copies of the record, needs and source and uses no member of the pane, which
    // may change or go while it runs.
    watcher->setFuture(QtConcurrent::run([copy = *m_item, needs, source = m_source]() mutable {
        // The dates too, where the list has not read them yet.
        copy.loadStatus();
        copy.loadMetadata(needs, source);
        return copy;
    }));
}

void PreviewPane::showRow(const RenameRow &row)
{
    m_oldName->setText(row.oldName);
    clearLayout(m_newNameLayout);
    const QColor orange = Colors::named(Colors::Named::orange);
    for (const ExplanationLine &line : newNameExplanation(row)) {
        QLabel *label = nullptr;
        // Every style needs a case here: `label` is null until one sets it, and it is added to the
        // layout below.
        switch (line.style) {
        case ExplanationLine::Style::secondary:
            label = textLabel(line.text, m_newName);
            Colors::useSecondaryText(label);
            break;
        case ExplanationLine::Style::semibold: {
            label = textLabel(line.text, m_newName);
            QFont font = label->font();
            font.setWeight(QFont::DemiBold);
            label->setFont(font);
            break;
        }
        case ExplanationLine::Style::struckOut: {
            label = textLabel(line.text, m_newName);
            QFont font = label->font();
            font.setStrikeOut(true);
            label->setFont(font);
            Colors::useSecondaryText(label);
            break;
        }
        case ExplanationLine::Style::orangeCaption:
            label = captionLabel(line.text, m_newName, orange);
            break;
        case ExplanationLine::Style::secondaryCaption:
            label = captionLabel(line.text, m_newName);
            break;
        }
        m_newNameLayout->addWidget(label);
    }
}

void PreviewPane::showInformation()
{
    QList<FileInformation::Section> information;
    // The id alone is not enough: after a rename the same row has a new URL, and what was read
    // under the old one is hidden until the next load. If only the needs changed, both match and
    // the old information stays up meanwhile.
    if (m_item && m_loaded && m_loaded->id == m_item->id && m_loaded->url() == m_item->url()) {
        FileItem shown = *m_loaded;
        // A name generated after the load still shows.
        shown.aiName = m_item->aiName;
        information = FileInformation::make(shown, m_view.model().selectedRenamer());
    }
    // The first call goes on even with nothing to show, since there is no layout yet; it makes the
    // empty grid and hides it.
    if (information == m_information && m_grid->layout())
        return;
    m_information = information;

    delete m_grid->layout();
    // Deleting the layout leaves its widgets. Only direct children are listed, because deeper ones
    // are deleted with their parent and would otherwise be deleted twice.
    qDeleteAll(m_grid->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    m_grid->setVisible(!information.isEmpty());
    const QColor orange = Colors::named(Colors::Named::orange);
    // The next free grid row, counted across sections. A first section with two fields has its
    // divider in row 0, title in 1, fields in 2 and 3 and spacer in 4; the next section starts at
    // 5.
    int line = 0;
    for (const FileInformation::Section &section : std::as_const(information)) {
        auto *divider = new QFrame(m_grid);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setForegroundRole(QPalette::Mid);
        grid->addWidget(divider, line++, 0, 1, 2);
        QLabel *title = textLabel(section.title, m_grid);
        QFont font = TextStyles::font(TextStyle::caption);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
        grid->addWidget(title, line++, 0, 1, 2);
        for (const FileInformation::Field &field : section.fields) {
            QLabel *label = textLabel(field.label, m_grid);
            // Undoes the ignored width of textLabel(): the first column must be as wide as its
            // longest label, and the stretch gives the values the rest.
            label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            label->setWordWrap(false);
            TextStyles::apply(label, TextStyle::callout);
            Colors::useSecondaryText(label);
            grid->addWidget(label, line, 0, Qt::AlignLeading | Qt::AlignTop);
            if (field.value) {
                QLabel *value = textLabel(*field.value, m_grid);
                TextStyles::apply(value, TextStyle::callout);
                value->setAccessibleName(field.label + QStringLiteral(": ") + *field.value);
                grid->addWidget(value, line, 1);
            } else {
                // One widget holds both lines, so they fill a single cell and go with the grid's
                // other direct children.
                auto *missing = new QWidget(m_grid);
                auto *stack = new QVBoxLayout(missing);
                stack->setContentsMargins(0, 0, 0, 0);
                stack->setSpacing(1);
                QLabel *absent = textLabel(QStringLiteral("Not in this file"), missing);
                TextStyles::apply(absent, TextStyle::callout);
                QPalette palette = absent->palette();
                palette.setColor(QPalette::WindowText, orange);
                absent->setPalette(palette);
                stack->addWidget(absent);
                if (field.standIn)
                    stack->addWidget(captionLabel(QStringLiteral("The name uses ") + *field.standIn, missing));
                missing->setAccessibleName(field.label + QStringLiteral(": Not in this file"));
                grid->addWidget(missing, line, 1);
            }
            ++line;
        }
        grid->addItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Fixed), line++, 0);
    }
}
