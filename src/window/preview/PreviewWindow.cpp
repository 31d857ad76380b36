/*
 * Shows one file of a list and keeps the list and index while hidden. setUrls and the arrow keys
 * both go through showPage, which updates title, position text and preview together. Hiding
 * empties the preview, and showing fills it again from the kept index.
 */
#include "window/preview/PreviewWindow.h"

#include "platform/NativePath.h"
#include "window/style/Colors.h"
#include "window/preview/FilePreviewWidget.h"
#include "window/style/TextStyles.h"

#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QString fileNameOf(const QUrl &url)
{
    const QByteArray path = NativePath::fromUrl(url);
    // Without a slash this is -1, so the whole path is the name; a path that ends in a slash
    // leaves an empty name.
    const qsizetype slash = path.lastIndexOf('/');
    const QString name = NativePath::displayText(path.mid(slash + 1));
    return name.isEmpty() ? QStringLiteral("/") : name;
}

} // namespace

PreviewWindow::PreviewWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // The controller shows this same object again for a later list, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Preview"));
    resize(720, 560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(4);
    m_preview = new FilePreviewWidget(this);
    layout->addWidget(m_preview, 1);
    m_position = new QLabel(this);
    m_position->setAlignment(Qt::AlignCenter);
    TextStyles::apply(m_position, TextStyle::caption);
    Colors::useSecondaryText(m_position);
    layout->addWidget(m_position);

    // Shortcuts of the window come before the keys of the views inside it (a PDF view
    // would scroll on Left and Right).
    const auto bind = [this](int key, auto action) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // showPage ignores an index outside the list, so paging stops at either end and does not wrap.
    bind(Qt::Key_Left, [this] { showPage(m_index - 1); });
    bind(Qt::Key_Right, [this] { showPage(m_index + 1); });
    bind(Qt::Key_Space, [this] { close(); });
    bind(Qt::Key_Escape, [this] { close(); });
}

void PreviewWindow::setUrls(const QList<QUrl> &urls, int index)
{
    m_urls = urls;
    // Defeats the early return in showPage, so the position text is renewed even when the new list
    // has the same file at the same index.
    m_index = -1;
    // Index 5 of 3 files becomes 2. An empty list gives 0, which showPage finds out of range and
    // answers by emptying the preview.
    showPage(std::clamp(index, 0, int(std::max<qsizetype>(urls.size() - 1, 0))));
}

void PreviewWindow::showPage(int index)
{
    if (m_urls.isEmpty() || index < 0 || index >= m_urls.size()) {
        if (m_urls.isEmpty())
            m_preview->setUrl(std::nullopt);
        return;
    }
    // The index alone is not enough: after a hide it still stands while the preview is empty, and
    // the file must be loaded again.
    if (index == m_index && m_preview->url() == m_urls.at(index))
        return;
    m_index = index;
    const QUrl &url = m_urls.at(index);
    // "[*]" in a title is the unsaved-changes mark, shown literally only when doubled.
    setWindowTitle(fileNameOf(url).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
    m_position->setText(m_urls.size() > 1 ? QStringLiteral("%1 of %2").arg(index + 1).arg(m_urls.size()) : QString());
    m_position->setVisible(m_urls.size() > 1);
    m_preview->setUrl(url);
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Fails before the first list (index 0 of none) and after an empty one (index -1), so nothing
    // is loaded then.
    if (m_index >= 0 && m_index < m_urls.size())
        m_preview->setUrl(m_urls.at(m_index));
}

void PreviewWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A closed window reads nothing: a costly PDF stops being drawn.
    m_preview->setUrl(std::nullopt);
}
