#include "window/preview/PdfPagesView.h"

#include "window/preview/PdfDrawing.h"
#include "window/preview/PreviewLoading.h"

#include <QFutureWatcher>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace {

// A page without a usable size is drawn as an A4 sheet.
constexpr double defaultAspect = 297.0 / 210.0;
// Pages asked for in one run of the helper.
constexpr int pagesPerRun = 3;
// Pages kept drawn on either side of those on screen.
constexpr int pagesKept = 2;

double aspectOf(const QSizeF &size)
{
    return size.width() >= 1 && size.height() >= 1 ? size.height() / size.width() : defaultAspect;
}

} // namespace

PdfPagesView::OpenFile::~OpenFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

PdfPagesView::PdfPagesView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setAccessibleName(QStringLiteral("PDF pages"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(40);
    // Scrolling and resizing ask for pages once the events of the moment are done.
    m_check.setSingleShot(true);
    m_check.setInterval(0);
    connect(&m_check, &QTimer::timeout, this, &PdfPagesView::drawMissing);
}

PdfPagesView::~PdfPagesView()
{
    stopDrawing();
}

int PdfPagesView::pageWidthFor(int viewWidth, qreal pixelRatio)
{
    return std::max(16, int(std::lround((viewWidth - 2 * margin) * pixelRatio)));
}

void PdfPagesView::setDocument(std::shared_ptr<const OpenFile> file, QList<QSizeF> pageSizes,
                               const QList<QPair<int, QImage>> &drawn, int drawnWidth)
{
    clear();
    m_file = std::move(file);
    m_sizes = std::move(pageSizes);
    for (const auto &[index, image] : drawn)
        m_drawn.insert(index, {image, drawnWidth});
    fitScrollBar();
    layOutPages();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    m_check.start();
}

void PdfPagesView::clear()
{
    stopDrawing();
    ++m_generation;
    m_file.reset();
    m_sizes.clear();
    m_tops.clear();
    m_drawn.clear();
    verticalScrollBar()->setRange(0, 0);
    viewport()->update();
}

QImage PdfPagesView::drawnPage(int index) const
{
    return m_drawn.value(index).image;
}

void PdfPagesView::stopDrawing()
{
    if (m_drawing)
        m_drawing->cancel();
    m_drawing.reset();
}

double PdfPagesView::heightAt(int pageWidth) const
{
    if (m_sizes.isEmpty())
        return 0;
    double total = margin;
    for (const QSizeF &size : m_sizes)
        total += pageWidth * aspectOf(size) + margin;
    return total;
}

PdfPagesView::Fit PdfPagesView::fit() const
{
    // The page heights follow the width, and the scroll bar takes width: were the bar
    // shown as the height asks, pages that just fit beside it would no longer need it,
    // and without it they would again. So the bar is decided from the room the view has
    // either way, and fixed: its coming or going never lays the pages out differently.
    const QRect area = contentsRect();
    QStyleOptionSlider bar;
    bar.initFrom(verticalScrollBar());
    const bool overlaid = style()->styleHint(QStyle::SH_ScrollBar_Transient, &bar, verticalScrollBar());
    const int barWidth = overlaid ? 0 : verticalScrollBar()->sizeHint().width();
    const int withoutBar = std::max(16, area.width() - 2 * margin);
    const int besideBar = std::max(16, area.width() - barWidth - 2 * margin);
    if (std::ceil(heightAt(withoutBar)) <= area.height())
        return {withoutBar, false};
    // Pages too high at the whole width but not beside the bar are laid out that narrow,
    // without a bar: the whole page shows, and nothing is left to scroll.
    return {besideBar, std::ceil(heightAt(besideBar)) > area.height()};
}

void PdfPagesView::fitScrollBar()
{
    const Qt::ScrollBarPolicy policy = fit().scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
}

bool PdfPagesView::event(QEvent *event)
{
    // The bar is set for the new size before the view lays out its viewport, so that the
    // viewport is resized once, and the pages laid out once.
    if (event->type() == QEvent::Resize)
        fitScrollBar();
    return QAbstractScrollArea::event(event);
}

void PdfPagesView::layOutPages()
{
    ++m_layoutPasses;
    // Never wider than the viewport, whatever its bar.
    const int width = std::min(fit().pageWidth, std::max(16, viewport()->width() - 2 * margin));
    m_pageWidth = width;
    m_tops.resize(m_sizes.size() + 1);
    double top = margin;
    for (qsizetype i = 0; i < m_sizes.size(); ++i) {
        m_tops[i] = top;
        top += width * aspectOf(m_sizes.at(i)) + margin;
    }
    m_tops[m_sizes.size()] = top;
    const double total = m_sizes.isEmpty() ? 0 : top;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(total)) - viewport()->height()));
    m_laidOutFor = {contentsRect().size(), viewport()->size()};
}

QRectF PdfPagesView::pageRect(int index) const
{
    if (index < 0 || index >= m_sizes.size())
        return {};
    return QRectF(pageLeft(), m_tops.at(index) - verticalScrollBar()->value(), m_pageWidth,
                  m_tops.at(index + 1) - m_tops.at(index) - margin);
}

double PdfPagesView::pageLeft() const
{
    // Centred: a page laid out narrower than the view, to spare the scroll bar, keeps
    // even room on either side.
    return std::max<double>(margin, (viewport()->width() - m_pageWidth) / 2.0);
}

std::optional<std::pair<int, int>> PdfPagesView::visiblePages() const
{
    if (m_sizes.isEmpty())
        return std::nullopt;
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    // The first page whose bottom lies below the top of the screen.
    const auto firstBottom = std::upper_bound(m_tops.cbegin() + 1, m_tops.cend(), top);
    const int first = std::clamp(int(firstBottom - m_tops.cbegin()) - 1, 0, int(m_sizes.size()) - 1);
    int last = first;
    while (last + 1 < m_sizes.size() && m_tops.at(last + 1) < bottom)
        ++last;
    return std::pair{first, last};
}

void PdfPagesView::drawMissing()
{
    const std::optional<std::pair<int, int>> visible = visiblePages();
    if (!visible || !m_file)
        return;
    const auto [first, last] = *visible;
    const int end = std::min(int(m_sizes.size()) - 1, last + 1);
    // Pages far from the screen are let go, and a drawing of pages scrolled away stops.
    for (auto it = m_drawn.begin(); it != m_drawn.end();) {
        if (it.key() < first - pagesKept || it.key() > last + pagesKept)
            it = m_drawn.erase(it);
        else
            ++it;
    }
    if (m_drawing) {
        if (m_drawingPages.second >= first && m_drawingPages.first <= end)
            return;
        stopDrawing();
    }
    const int width = std::max(16, int(std::lround(m_pageWidth * devicePixelRatioF())));
    const auto missing = [this, width](int page) {
        const auto found = m_drawn.constFind(page);
        // Drawn for a width far from today's: too blurred, or holding far more pixels
        // than shown.
        return found == m_drawn.cend() || found->width * 10 < width * 9 || found->width > width * 2;
    };
    int from = first;
    while (from <= end && !missing(from))
        ++from;
    if (from > end)
        return;
    const int count = std::min(pagesPerRun, end - from + 1);
    m_drawingPages = {from, from + count - 1};

    const CancelToken token;
    m_drawing = token;
    const quint64 generation = m_generation;
    auto *watcher = new QFutureWatcher<std::shared_ptr<PdfDrawing::Drawing>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, token, width, from, count] {
        watcher->deleteLater();
        if (generation != m_generation || token.isCancelled())
            return;
        m_drawing.reset();
        const std::shared_ptr<PdfDrawing::Drawing> drawing = watcher->result();
        if (!drawing)
            return;
        using End = PdfDrawing::Drawing::End;
        switch (drawing->end) {
        case End::drawn:
            break;
        case End::overLimit:
        case End::crashed:
        case End::helperFailed:
        case End::noHelper:
            emit drawingFailed(drawing->end, drawing->helperStatus);
            return;
        case End::unreadable:
        case End::locked:
        case End::cancelled:
            // The file changed since it was laid out: its pages stay blank.
            return;
        }
        // A page asked for and not drawn (the file changed meanwhile) stays blank rather
        // than being asked for again and again.
        for (int page = from; page < from + count; ++page)
            m_drawn.insert(page, {QImage(), width});
        for (const auto &[index, image] : drawing->pages)
            m_drawn.insert(index, {image, width});
        viewport()->update();
        emit pagesDrawn();
        m_check.start();
    });
    watcher->setFuture(PreviewLoading::run<std::shared_ptr<PdfDrawing::Drawing>>(
        token, [helper = PdfDrawing::helperPath(), file = m_file, width, from, count](const CancelToken &cancel) {
            return std::make_shared<PdfDrawing::Drawing>(
                PdfDrawing::draw(helper, file->fd(), false, width, from, count, cancel));
        }));
}

void PdfPagesView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Window).darker(108));
    const std::optional<std::pair<int, int>> visible = visiblePages();
    if (!visible)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int page = visible->first; page <= visible->second; ++page) {
        const QRectF sheet = pageRect(page);
        painter.fillRect(sheet, Qt::white);
        const auto found = m_drawn.constFind(page);
        if (found != m_drawn.cend() && !found->image.isNull())
            painter.drawImage(sheet, found->image);
        painter.setPen(QColor(0, 0, 0, 40));
        painter.drawRect(sheet.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
}

void PdfPagesView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The view and its viewport each tell their resizes: one layout serves both.
    if (std::pair{contentsRect().size(), viewport()->size()} == m_laidOutFor)
        return;
    // Keep the same place of the document on screen.
    const double before = m_tops.size() > 1 ? m_tops.last() : 0;
    const double fraction = before > 0 ? verticalScrollBar()->value() / before : 0;
    layOutPages();
    if (m_tops.size() > 1)
        verticalScrollBar()->setValue(int(fraction * m_tops.last()));
    m_check.start();
}

void PdfPagesView::keyPressEvent(QKeyEvent *event)
{
    // The start and the end of the document, as in other viewers; with Ctrl too, as in a
    // text.
    const Qt::KeyboardModifiers others = event->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier);
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && others == Qt::NoModifier) {
        QScrollBar *bar = verticalScrollBar();
        bar->setValue(event->key() == Qt::Key_Home ? bar->minimum() : bar->maximum());
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PdfPagesView::scrollContentsBy(int, int)
{
    viewport()->update();
    m_check.start();
}
