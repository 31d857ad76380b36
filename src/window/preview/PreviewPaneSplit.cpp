/*
 * Joins the general split to the stored preferences. For the current direction, place hands the
 * split a clamping function and a reader and writer for that direction's key; the split calls them
 * when it lays out and when a drag ends. A resize chooses the direction, and a changed preference
 * shows or hides the pane or lays it out again.
 */
#include "window/preview/PreviewPaneSplit.h"

#include "platform/PreferenceNotifier.h"
#include "window/preview/PreviewPaneKey.h"
#include "window/preview/PreviewPane.h"
#include "window/preview/PreviewPaneLayout.h"
#include "window/RenamerView.h"
#include "window/preview/ResizableSplit.h"

PreviewPaneSplit::PreviewPaneSplit(std::shared_ptr<PreferenceNotifier> preferences, QWidget *content, QWidget *pane,
                                   QWidget *parent)
    : QWidget(parent), m_preferences(std::move(preferences))
{
    m_split = new ResizableSplit(content, pane, this);
    m_split->setShowsSecond(isPaneShown());
    place(true);
    if (auto *previewPane = qobject_cast<PreviewPane *>(pane)) {
        // place emits no signal, so the first direction is passed on directly; later ones arrive
        // through besideChanged.
        previewPane->setBeside(true);
        connect(this, &PreviewPaneSplit::besideChanged, previewPane, &PreviewPane::setBeside);
    }
    // A changed size needs only a new layout, because the split reads the stored value again each
    // time.
    connect(m_preferences.get(), &PreferenceNotifier::valueChanged, this, [this](const QString &key) {
        if (key == PreviewPaneSettings::kShowPreviewPaneKey)
            m_split->setShowsSecond(isPaneShown());
        else if (key == PreviewPaneLayout::paneWidthKey || key == PreviewPaneLayout::paneHeightKey)
            m_split->relayout();
    });
}

PreviewPaneSplit::~PreviewPaneSplit() = default;

PreviewPaneSplit *PreviewPaneSplit::around(RenamerView &view, QWidget *list, QWidget *parent)
{
    if (!view.parts().previewPane)
        return nullptr;
    QWidget *pane = view.parts().previewPane(view);
    if (!pane)
        return nullptr;
    return new PreviewPaneSplit(PreferenceNotifier::of(view.preferences().store()), list, pane, parent);
}

bool PreviewPaneSplit::isPaneShown() const
{
    return m_preferences->showPreviewPane();
}

void PreviewPaneSplit::place(bool beside)
{
    m_beside = beside;
    const QString key = beside ? PreviewPaneLayout::paneWidthKey : PreviewPaneLayout::paneHeightKey;
    const double fallback = beside ? PreviewPaneLayout::defaultPaneWidth : PreviewPaneLayout::defaultPaneHeight;
    // Held weakly so that the functions kept by the split do not prolong the notifier's life; once
    // it is gone, reading gives the default and a drag stores nothing.
    const std::weak_ptr<PreferenceNotifier> preferences = m_preferences;
    m_split->setFit([beside](double proposed, double available) {
        return PreviewPaneLayout::clampPaneSize(beside, proposed, available);
    });
    m_split->setChosen(
        [preferences, key, fallback] {
            const auto notifier = preferences.lock();
            return notifier ? PreviewPaneLayout::storedSize(notifier->value(key), fallback) : fallback;
        },
        [preferences, key](double size) {
            if (const auto notifier = preferences.lock())
                notifier->setValue(key, size);
        });
    // Comes last because each setter lays out at once: only now do direction, fit and key match.
    // It also drops a dragged size, which was measured along the old axis.
    m_split->setHorizontal(beside);
}

void PreviewPaneSplit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool beside = PreviewPaneLayout::isWide(width());
    const bool moved = beside != m_beside;
    if (moved)
        place(beside);
    // The direction is settled before the split gets its new rectangle, and the signal follows, so
    // receivers find the geometry already updated.
    m_split->setGeometry(rect());
    if (moved)
        emit besideChanged(beside);
}
