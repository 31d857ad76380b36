#include "window/RenamerViewParts.h"

#include "session/RenamePreviewViewModel.h"
#include "window/AddFilesPanel.h"
#include "window/AlertText.h"
#include "window/RenameFromListSheet.h"
#include "window/RenamerListStandIn.h"
#include "window/RenamerView.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// Asks before a renamer is deleted; the editor's confirmation, with its "Don't ask again"
// box, takes this place in the application.
void askBeforeDeletingRenamer(RenamerView &view, const QString &renamerID)
{
    const std::optional<QString> name = view.model().renamerName(renamerID);
    if (!name)
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete Renamer"), QString(), QMessageBox::NoButton,
                                &view);
    AlertText::setText(box, QStringLiteral("Delete \u201C") + *name + QStringLiteral("\u201D?"));
    AlertText::setInformativeText(box, QStringLiteral("The renamer and its actions will be removed."));
    QPushButton *remove = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<RenamerView> target(&view);
    QObject::connect(box, &QMessageBox::buttonClicked, box, [target, remove, renamerID](QAbstractButton *clicked) {
        if (clicked == remove && target)
            target->model().deleteRenamer(renamerID);
    });
    box->open();
}

} // namespace

RenamerViewParts RenamerViewParts::standard()
{
    RenamerViewParts parts;
    parts.sidebar = [](RenamerView &view) { return new RenamerListStandIn(view); };
    parts.confirmDeleteRenamer = askBeforeDeletingRenamer;
    parts.renameFromList = makeRenameFromListSheet;
    parts.presentAddFilesPanel = ::presentAddFilesPanel;
    return parts;
}
