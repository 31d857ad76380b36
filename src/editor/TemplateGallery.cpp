/*
 * Shows templates as a flat list of section headers and rows, and reports the user's choice by
 * signal without closing. A row carries the template's id and texts in item roles for the
 * delegate; the template itself is looked up in m_templates by that id, so list and model have to
 * change together. The selection decides whether the add button is enabled. setTemplates rebuilds
 * the model and then puts selection and scroll position back, in that order.
 */
#include "editor/TemplateGallery.h"

#include "editor/TemplateRowDelegate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString galleryTitle = QStringLiteral("New Renamer from Template");

// A header holds no template id, and that absence is how the delegate and templateAt tell it from
// a template row.
QStandardItem *headerItem(RenamerTemplate::Group group)
{
    auto *item = new QStandardItem(RenamerTemplate::groupTitle(group));
    // Neither selectable nor reachable with the arrow keys, which pass over disabled rows.
    item->setFlags(Qt::NoItemFlags);
    return item;
}

// The item belongs to the model once it is appended. The accessible sentence is filled by a single
// arg call, so a "%1" inside a template's own text is not taken for a placeholder.
QStandardItem *templateItem(const RenamerTemplate &t)
{
    auto *item = new QStandardItem(t.name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren);
    item->setData(t.id, TemplateRowDelegate::TemplateIDRole);
    item->setData(t.summary, TemplateRowDelegate::SummaryRole);
    item->setData(t.before, TemplateRowDelegate::BeforeRole);
    item->setData(t.after, TemplateRowDelegate::AfterRole);
    // A screen reader reads the row as one: name, summary and the whole example.
    item->setData(QStringLiteral("%1. %2 %3 becomes %4").arg(t.name, t.summary, t.before, t.after),
                  Qt::AccessibleTextRole);
    return item;
}

} // namespace

TemplateGallery::TemplateGallery(QList<RenamerTemplate> templates, QWidget *parent)
    : QDialog(parent), m_templates(std::move(templates))
{
    setWindowTitle(galleryTitle);
    setFixedSize(600, 560);

    auto *title = new QLabel(galleryTitle);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    title->setFont(titleFont);
    auto *subtitle = new QLabel(QStringLiteral("Choose a ready-made renamer. You can change its steps afterwards."));
    subtitle->setWordWrap(true);
    QPalette subdued = subtitle->palette();
    QColor secondaryText = subdued.color(QPalette::WindowText);
    // The same 0.68 that the row delegate uses for its secondary text.
    secondaryText.setAlphaF(0.68);
    subdued.setColor(QPalette::WindowText, secondaryText);
    subtitle->setPalette(subdued);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(20, 18, 20, 12);
    header->setSpacing(4);
    header->addWidget(title);
    header->addWidget(subtitle);

    m_model = new QStandardItemModel(this);
    m_list = new QTreeView;
    m_list->setObjectName(QStringLiteral("templateList"));
    m_list->setAccessibleName(QStringLiteral("Templates"));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setIndentation(0);
    // Headers and template rows differ in height, and a summary may wrap over several lines.
    m_list->setUniformRowHeights(false);
    m_list->setAlternatingRowColors(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMinimumHeight(380);
    m_list->setItemDelegate(new TemplateRowDelegate(m_list));
    m_list->setModel(m_model);
    // The single column fills the viewport, which gives the delegate the width to wrap its text
    // in.
    m_list->header()->setStretchLastSection(true);
    fillList();

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"));
    m_addButton = new QPushButton(QStringLiteral("Add Renamer"));
    // Return always means Add Renamer, whichever button has the focus; Escape cancels.
    cancelButton->setAutoDefault(false);
    m_addButton->setAutoDefault(false);
    m_addButton->setDefault(true);
    // A button whose hint is 70 wide becomes 96; a wider one keeps its own width.
    for (QPushButton *button : {cancelButton, m_addButton})
        button->setMinimumSize(std::max(button->sizeHint().width(), 96), button->sizeHint().height() + 6);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 12, 20, 12);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    buttons->addWidget(m_addButton);

    // Widgets created above without a parent become the dialog's children as the layouts that hold
    // them are added here.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(m_list, 1);
    layout->addWidget(divider);
    layout->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &TemplateGallery::reject);
    connect(m_addButton, &QPushButton::clicked, this, &TemplateGallery::addSelected);
    // setModel creates the selection model, so this has to come after it. Clearing the item model
    // later keeps the same selection model and this connection.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TemplateGallery::updateAddButton);
    // A double-click, never `activated`: Return on the list fires that as well as the
    // default button, and some styles fire it on a single click.
    connect(m_list, &QAbstractItemView::doubleClicked, this, &TemplateGallery::addTemplateAt);
    // Nothing is selected yet, so the button starts disabled.
    updateAddButton();
    m_list->setFocus();
}

TemplateGallery::~TemplateGallery() = default;

void TemplateGallery::setTemplates(QList<RenamerTemplate> templates)
{
    const auto ids = [](const QList<RenamerTemplate> &list) {
        QStringList result;
        for (const RenamerTemplate &t : list)
            result.append(t.id);
        return result;
    };
    // Ids and their order alone decide: when both match, the call changes nothing and the list
    // keeps the templates it has.
    if (ids(templates) == ids(m_templates))
        return;
    // The row at the top of the view, by what it shows, and how far it stands from the top.
    const auto rowKey = [](const QModelIndex &index) {
        // A template is known by its id, a header by "#" and its title, so either can be found
        // again among newly created items.
        const QVariant id = index.data(TemplateRowDelegate::TemplateIDRole);
        return id.isValid() ? id.toString() : QStringLiteral("#") + index.data().toString();
    };
    // Everything from here to the selected template is read before the model is cleared, since
    // clearing invalidates the indexes and drops the selection. The template is held as a copy,
    // because m_templates is replaced too.
    QScrollBar *bar = m_list->verticalScrollBar();
    const int scrolled = bar->value();
    const QModelIndex top = m_list->indexAt(QPoint(0, 0));
    const QString topKey = top.isValid() ? rowKey(top) : QString();
    const int topOffset = top.isValid() ? m_list->visualRect(top).top() : 0;
    const std::optional<RenamerTemplate> selected = selectedTemplate();

    m_templates = std::move(templates);
    m_model->clear();
    fillList();
    // Laid out at once, so that the rows' places are known before the view is drawn again.
    m_list->doItemsLayout();

    // Starts from the old position; the loop corrects it once it meets the former top row. If that
    // row is gone, this position stands, within the new scroll range.
    bar->setValue(scrolled);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (selected && index.data(TemplateRowDelegate::TemplateIDRole).toString() == selected->id) {
            // Chosen again where it is, even pushed out of view: the list does not move.
            m_list->setAutoScroll(false);
            m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
            m_list->setAutoScroll(true);
        }
        // Scrolls by as much as the row has moved. Say the bar was at 200 and the row at -10; a
        // 70-pixel row added above puts it at 60, so the bar goes to 200 + 60 + 10 = 270 and the
        // row is at -10 again.
        if (!topKey.isEmpty() && rowKey(index) == topKey)
            bar->setValue(bar->value() + m_list->visualRect(index).top() - topOffset);
    }
    // A model reset drops the selection without a selectionChanged signal, so a template that is
    // no longer offered would otherwise leave the button enabled.
    updateAddButton();
}

// Appends only, so the model has to be empty beforehand. Sections follow the order of allGroups,
// and rows within one follow m_templates.
void TemplateGallery::fillList()
{
    for (const RenamerTemplate::Group group : RenamerTemplate::allGroups()) {
        // Rows are gathered before the header is added, so that an empty group can be skipped
        // whole.
        QList<QStandardItem *> rows;
        for (const RenamerTemplate &t : m_templates) {
            if (t.group == group)
                rows.append(templateItem(t));
        }
        if (rows.isEmpty())
            continue; // no section without templates
        m_model->appendRow(headerItem(group));
        for (QStandardItem *row : rows)
            m_model->appendRow(row);
    }
}

// An invalid index and a header both yield no id and so no template. With equal ids the first
// template is returned.
std::optional<RenamerTemplate> TemplateGallery::templateAt(const QModelIndex &index) const
{
    const QVariant id = index.data(TemplateRowDelegate::TemplateIDRole);
    if (!id.isValid())
        return std::nullopt;
    for (const RenamerTemplate &t : m_templates) {
        if (t.id == id.toString())
            return t;
    }
    return std::nullopt;
}

std::optional<RenamerTemplate> TemplateGallery::selectedTemplate() const
{
    // The list allows a single selection, so the first row is the only one.
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    return selected.isEmpty() ? std::nullopt : templateAt(selected.first());
}

void TemplateGallery::addSelected()
{
    if (const std::optional<RenamerTemplate> chosen = selectedTemplate())
        emit addRequested(*chosen);
}

// Uses the row that was clicked and not the selection; on a header it emits nothing.
void TemplateGallery::addTemplateAt(const QModelIndex &index)
{
    if (const std::optional<RenamerTemplate> chosen = templateAt(index))
        emit addRequested(*chosen);
}

void TemplateGallery::updateAddButton()
{
    m_addButton->setEnabled(selectedTemplate().has_value());
}

// Leaving out the base class call is what keeps the dialog open. done() does not come through
// here, so closing with it reports no second cancel.
void TemplateGallery::reject()
{
    emit cancelRequested();
}
