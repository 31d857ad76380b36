/*
 * Lists files with the reasons they failed, in rows whose height depends on how those reasons
 * wrap. setSummary fills the model, then fitRows measures the rows, chooses between showing them
 * whole and scrolling, and gives the delegate the row width its sizeHint works from. The delegate
 * measures and paints through the same reasonLinesFor, so a row's height matches the lines drawn
 * in it. A new width or height limit runs fitRows again, since either can change that choice.
 */
#include "window/result/RenameResultFailureList.h"

#include "window/style/Colors.h"
#include "window/style/PlainToolTip.h"
#include "window/style/TextStyles.h"

#include <QAbstractListModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>

// Serves the failures to the delegate, the tooltips and screen readers through roles, one row per
// failure. It stands outside the unnamed namespace because the header forward-declares it for a
// member.
class FailureRowsModel final : public QAbstractListModel
{
public:
    enum Role {
        ReasonRole = Qt::UserRole + 1,
        // After an undo: the name the file should get back, and whether it is under a
        // temporary name ("Should be named “a.txt”"); empty for a file a batch did not rename.
        RestoreRole,
        // The file's folder, shown in the row when the files are in more than one folder.
        FolderLineRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setFailures(QList<RenameResultSummary::Failure> failures, bool showFolders)
    {
        // The folder flag changes inside the same reset as the rows, so the view does not measure
        // new rows with the old flag: the flag decides whether a row has a folder line.
        beginResetModel();
        m_failures = std::move(failures);
        m_showFolders = showFolders;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent is a row, and rows of a flat list have no children.
        return parent.isValid() ? 0 : int(m_failures.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_failures.size())
            return {};
        const RenameResultSummary::Failure &failure = m_failures.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return failure.name;
        case ReasonRole:
            return failure.reason;
        case RestoreRole:
            return restoreLine(failure);
        case FolderLineRole:
            return m_showFolders ? QStringLiteral("In ") + failure.folder : QString();
        case Qt::ToolTipRole:
            return plainToolTip(failure.folder);
        case Qt::AccessibleDescriptionRole:
            return failure.folder;
        // A row is read out as one phrase in the order it is painted: name, name to give back,
        // folder, reason. With all four: “b.txt, Should be named “a.txt”, in Photos, Name taken”.
        case Qt::AccessibleTextRole: {
            QStringList parts{failure.name};
            // Tested here because an empty restoreLine added to the parts would leave two commas
            // in a row after the join.
            if (!failure.originalName.isEmpty())
                parts.append(restoreLine(failure));
            if (m_showFolders)
                parts.append(QStringLiteral("in ") + failure.folder);
            parts.append(failure.reason);
            return parts.join(QStringLiteral(", "));
        }
        default:
            return {};
        }
    }

private:
    static QString restoreLine(const RenameResultSummary::Failure &failure)
    {
        // An empty result tells the delegate to leave the line out, both when it measures and when
        // it paints.
        if (failure.originalName.isEmpty())
            return {};
        const QString quoted = QStringLiteral("\u201C") + failure.originalName + QStringLiteral("\u201D");
        return failure.underTemporaryName ? QStringLiteral("Under a temporary name; should be named ") + quoted
                                          : QStringLiteral("Should be named ") + quoted;
    }

    QList<RenameResultSummary::Failure> m_failures;
    bool m_showFolders = false;
};

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 6;
constexpr int lineGap = 2;
// Limits the wrapped reason alone; the restore and folder lines come on top, so a row holds at
// most five caption lines.
constexpr int reasonLines = 3;

// The reason wrapped to the width, at most three lines, the last one shortened when more
// would follow.
QStringList reasonLinesFor(const QString &reason, const QFont &font, int width)
{
    QStringList lines;
    QTextLayout layout(reason, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Setting the width is what lays the line out: textLength below, and where the next
        // createLine starts, depend on it.
        line.setLineWidth(width);
        // With two lines in the list, the third is given the whole rest of the reason rather than
        // the part that fits, so elidedText puts an ellipsis there when that rest is wider than
        // the row. The loop then stops, whatever is left.
        if (lines.size() == reasonLines - 1) {
            lines.append(QFontMetrics(font).elidedText(reason.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Trimmed because a line broken at a blank keeps that blank at its end.
        lines.append(reason.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

class FailureRowDelegate final : public QStyledItemDelegate
{
public:
    explicit FailureRowDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view) {}

    // Works from rowWidth rather than the option's rectangle, so the hint follows the width
    // fitRows chose even while the view's own size lags behind.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {textWidth() + 2 * horizontalPadding, heightAt(index, textWidth())};
    }

    // The height of a row whose text is `width` wide.
    int heightAt(const QModelIndex &index, int width) const
    {
        // Takes the width as an argument, so the list can measure rows for a width it has not yet
        // given the delegate. The fonts must be the ones paint uses, or text would be cut off or
        // leave a gap.
        const QFont name = m_view->font();
        const QFont caption = TextStyles::font(TextStyle::caption, name);
        int lines = std::max(int(reasonLinesFor(index.data(FailureRowsModel::ReasonRole).toString(), caption, width)
                                     .size()),
                             1);
        // Adds a line for each of the two optional texts that is present. A reason of two lines
        // with a restore line and no folder makes three: 6 + name height + 2 + 3 caption line
        // spacings + 6.
        for (int role : {FailureRowsModel::RestoreRole, FailureRowsModel::FolderLineRole})
            lines += index.data(role).toString().isEmpty() ? 0 : 1;
        return verticalPadding + QFontMetrics(name).height() + lineGap + lines * QFontMetrics(caption).lineSpacing()
               + verticalPadding;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view paints its rows with one painter, so the font and pen set here are put back at
        // the end.
        painter->save();
        const QPalette &palette = m_view->palette();
        // The separator belongs to the top of the row below it, so the first row has none against
        // the box's border.
        if (index.row() > 0) {
            painter->setPen(Colors::withOpacity(palette.color(QPalette::WindowText), 0.15));
            painter->drawLine(option.rect.left() + horizontalPadding, option.rect.top(), option.rect.right(),
                              option.rect.top());
        }
        const QRect text = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, 0);
        const QFont name = m_view->font();
        const QFontMetrics nameMetrics(name);
        painter->setFont(name);
        painter->setPen(palette.color(QPalette::Text));
        // Shortened in the middle, so the name's start and its extension stay readable.
        painter->drawText(QRect(text.left(), text.top(), text.width(), nameMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, text.width()));

        const QFont caption = TextStyles::font(TextStyle::caption, name);
        const QFontMetrics captionMetrics(caption);
        painter->setFont(caption);
        // From here y moves down one caption line spacing per line drawn, the same step heightAt
        // counts with.
        int y = text.top() + nameMetrics.height() + lineGap;
        // The name to give back reads as plainly as the name; where the file is, as the reason.
        for (const int role : {int(FailureRowsModel::RestoreRole), int(FailureRowsModel::FolderLineRole)}) {
            const QString line = index.data(role).toString();
            if (line.isEmpty())
                continue;
            painter->setPen(role == FailureRowsModel::RestoreRole ? palette.color(QPalette::Text)
                                                                   : Colors::secondaryText(palette));
            painter->drawText(QRect(text.left(), y, text.width(), captionMetrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              captionMetrics.elidedText(line, Qt::ElideMiddle, text.width()));
            y += captionMetrics.lineSpacing();
        }
        painter->setPen(Colors::secondaryText(palette));
        // Wrapped again at the painted width, which equals the measured one as long as the row is
        // rowWidth wide.
        for (const QString &line :
             reasonLinesFor(index.data(FailureRowsModel::ReasonRole).toString(), caption, text.width())) {
            painter->drawText(QRect(text.left(), y, text.width(), captionMetrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, line);
            y += captionMetrics.lineSpacing();
        }
        painter->restore();
    }

    // The width of a row, set by the list as it is resized (before the view's own size
    // follows, so that the heights of a few rows can be worked out beforehand).
    int rowWidth = 300;

    // The floor of 40 keeps the wrapping width positive before the list has a real size: a row of
    // 300 gives 280, a row of 50 gives 40 rather than 30.
    static int textWidthFor(int rowWidth) { return std::max(40, rowWidth - 2 * horizontalPadding); }

private:
    int textWidth() const { return textWidthFor(rowWidth); }

    QListView *m_view;
};

// The rows' box: the base colour inside a 1 px border of radius 6.
class RowsBox final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // Inset by half a pixel so that the 1 px pen, centred on the path, covers whole pixels
        // instead of blurring over two.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(outline, Colors::controlBackground(palette()));
        painter.setPen(Colors::withOpacity(palette().color(QPalette::WindowText), 0.2));
        painter.drawPath(outline);
    }
};

} // namespace

RenameResultFailureList::RenameResultFailureList(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    m_header = new QLabel(this);
    // Plain text, so characters in the header that look like markup are shown as they are.
    m_header->setTextFormat(Qt::PlainText);
    Colors::useSecondaryText(m_header);
    m_copy = new QPushButton(QStringLiteral("Copy List"), this);
    TextStyles::apply(m_copy, TextStyle::caption);
    m_copy->setToolTip(QStringLiteral("Copy each file\u2019s folder, name and reason, one per line."));
    connect(m_copy, &QPushButton::clicked, this, &RenameResultFailureList::copyFailureList);
    header->addWidget(m_header, 0, Qt::AlignBaseline);
    header->addStretch(1);
    header->addWidget(m_copy, 0, Qt::AlignBaseline);
    layout->addLayout(header);

    m_box = new RowsBox(this);
    auto *boxLayout = new QVBoxLayout(m_box);
    // Keeps the list off the box's border. The `width() - 2` used for measuring stands for these
    // two margins, so the two must change together.
    boxLayout->setContentsMargins(1, 1, 1, 1);
    m_rows = new QListView(m_box);
    m_rows->setAccessibleName(QStringLiteral("Files not renamed"));
    m_rows->setFrameShape(QFrame::NoFrame);
    // The viewport leaves its background unfilled so that the rounded fill of RowsBox shows
    // through.
    m_rows->viewport()->setAutoFillBackground(false);
    m_rows->setAutoFillBackground(false);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setFocusPolicy(Qt::TabFocus);
    m_rows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_rows->setResizeMode(QListView::Adjust);
    // Lays the items out in batches, so a long list of failures does not block the window in one
    // pass.
    m_rows->setLayoutMode(QListView::Batched);
    m_rows->setMouseTracking(true);
    m_model = new FailureRowsModel(this);
    m_rows->setModel(m_model);
    // Parented to the view, since setItemDelegate takes no ownership. The member has the Qt base
    // type because the header cannot name a class of the unnamed namespace; the static_casts below
    // rely on this object being a FailureRowDelegate.
    m_delegate = new FailureRowDelegate(m_rows);
    m_rows->setItemDelegate(m_delegate);
    boxLayout->addWidget(m_rows);
    layout->addWidget(m_box);
}

void RenameResultFailureList::setSummary(const QString &header, const RenameResultSummary &summary)
{
    m_header->setText(header);
    // Taken now because the summary is not kept; copying then gives the report rather than the
    // shortened texts of the rows.
    m_report = summary.failureReport();
    // After an undo each row names its folder when the files are in more than one.
    bool severalFolders = false;
    if (summary.undoFailures > 0) {
        for (const RenameResultSummary::Failure &failure : summary.failures) {
            // Comparing with the first folder is enough: one that differs proves there are
            // several. With no failures the loop does not run, so first() is not called on an
            // empty list.
            if (failure.folder != summary.failures.first().folder) {
                severalFolders = true;
                break;
            }
        }
    }
    m_model->setFailures(summary.failures, severalFolders);
    fitRows();
    // Another summary's list is another list: it starts at its top.
    m_rows->scrollToTop();
}

void RenameResultFailureList::setRowsHeightLimit(int limit)
{
    if (limit == m_rowsHeightLimit)
        return;
    m_rowsHeightLimit = limit;
    fitRows();
}

int RenameResultFailureList::naturalRowsHeight() const
{
    // Beyond three rows the height is fixed, so a long list is not measured row by row.
    if (m_model->rowCount() > rowsShownWhole)
        return scrollingHeight;
    return rowsHeight(width() - 2);
}

int RenameResultFailureList::minimumRowsHeight() const
{
    // Rows that need less than 72 px are not squeezed at all: a natural height of 50 gives 50, one
    // of 170 gives 72.
    return std::min(naturalRowsHeight(), minimumScrollingHeight);
}

int RenameResultFailureList::rowsHeight(int rowWidth) const
{
    // Sums the rows without asking the view, whose layout may still be for another width. Wrapping
    // a reason is costly, so callers come here with no more than three rows.
    const int textWidth = FailureRowDelegate::textWidthFor(rowWidth);
    int height = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += static_cast<FailureRowDelegate *>(m_delegate)->heightAt(m_model->index(row, 0), textWidth);
    return height;
}

QSize RenameResultFailureList::sizeHint() const
{
    return {preferredWidth, QWidget::sizeHint().height()};
}

bool RenameResultFailureList::scrolls() const
{
    // fitRows records its choice in the scroll bar policy, so no separate flag can disagree with
    // it.
    return m_rows->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

void RenameResultFailureList::copyFailureList()
{
    QGuiApplication::clipboard()->setText(m_report, QClipboard::Clipboard);
}

void RenameResultFailureList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitRows();
}

// A few rows take their own height, which depends on how the reasons wrap at this width;
// more rows, or rows that do not fit in the room the screen gives, scroll.
void RenameResultFailureList::fitRows()
{
    const int fullWidth = width() - 2;
    int whole = 0;
    bool scroll = m_model->rowCount() > rowsShownWhole;
    if (!scroll) {
        // Measured first without a scroll bar; if that height is over the limit, the rows have to
        // scroll after all.
        whole = rowsHeight(fullWidth);
        scroll = whole > m_rowsHeightLimit;
    }
    // A scroll bar takes its width from the rows. At a list width of 460 the rows get 458, or 442
    // beside a bar of 16.
    const int scrollBar = scroll ? m_rows->verticalScrollBar()->sizeHint().width() : 0;
    auto *delegate = static_cast<FailureRowDelegate *>(m_delegate);
    const int rowWidth = fullWidth - scrollBar;
    // Always on or always off, not as needed: the view could otherwise show or hide the bar by
    // itself and change the width just worked out.
    m_rows->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (delegate->rowWidth != rowWidth) {
        delegate->rowWidth = rowWidth;
        // The list laid its rows out at its new width before this list's own resize came
        // through: lay them out again with the heights for this width.
        m_rows->doItemsLayout();
    }
    if (!scroll) {
        m_rows->setFixedHeight(whole);
        return;
    }
    // Few rows are measured again because the bar made them narrower: a reason may now wrap to one
    // more line than in `whole`.
    const int natural = m_model->rowCount() > rowsShownWhole ? scrollingHeight : rowsHeight(rowWidth);
    // The lower bound is taken from `natural` too, so it cannot exceed the upper one, which
    // std::clamp requires. With a natural height of 170, a limit of 100 gives 100, 50 gives 72,
    // and the default gives 170.
    m_rows->setFixedHeight(std::clamp(m_rowsHeightLimit, std::min(natural, minimumScrollingHeight), natural));
}
