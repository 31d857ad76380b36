/*
 * Lays out a centred column of picture, hint and button over a half-transparent background. The
 * button hands its click to the view, and its enabled state follows the list lock: read once at
 * construction, then updated on each change.
 */
#include "window/files/EmptyState.h"

#include "window/style/Colors.h"
#include "window/ListLock.h"
#include "window/RenamerView.h"
#include "window/style/SymbolIcons.h"
#include "window/style/TextStyles.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

EmptyState::EmptyState(RenamerView &view, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyState"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    // This stretch and the equal one after the button share the spare height, which keeps the
    // column in the middle.
    layout->addStretch(1);

    auto *picture = new QLabel(this);
    const QColor dim = Colors::withOpacity(Colors::secondaryText(palette()), 0.5);
    // Scales the picture with the body font. Multiplying before the integer division keeps the
    // precision: a height of 17 gives 578 / 13 = 44 pixels.
    const int size = QFontMetrics(TextStyles::font(TextStyle::body)).height() * 34 / 13;
    picture->setPixmap(SymbolIcons::icon(QStringLiteral("doc.on.doc"), dim).pixmap(QSize(size, size), devicePixelRatioF()));
    picture->setAccessibleName(QStringLiteral("Files"));
    layout->addWidget(picture, 0, Qt::AlignHCenter);

    auto *text = new QLabel(QStringLiteral("Add files, or drop them here"), this);
    text->setTextFormat(Qt::PlainText);
    Colors::useSecondaryText(text);
    layout->addWidget(text, 0, Qt::AlignHCenter);

    m_add = new QPushButton(QStringLiteral("Add Files\u2026"), this);
    m_add->setObjectName(QStringLiteral("emptyStateAddFiles"));
    m_add->setAccessibleName(QStringLiteral("Add Files\u2026"));
    m_add->setAutoDefault(false);
    layout->addWidget(m_add, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_add, &QPushButton::clicked, &view, &RenamerView::presentAddFilesPanel);
    // The controller refuses new files while the list is locked.
    m_add->setEnabled(!isListLocked(view.model()));
    // Reports changes only as they come, hence the separate first setting above.
    onListLockChanged(view.model(), m_add, [this](bool locked) { m_add->setEnabled(!locked); });
}

void EmptyState::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Colors::withOpacity(Colors::controlBackground(palette()), 0.5));
}
