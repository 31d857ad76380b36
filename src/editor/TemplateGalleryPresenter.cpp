/*
 * Wires a gallery to the session in both directions and closes it with a result. The connections
 * use the gallery as context, so they end with it.
 */
#include "editor/TemplateGalleryPresenter.h"

#include "editor/TemplateGallery.h"
#include "model/RenamerTemplate.h"
#include "session/RenamePreviewViewModel.h"

#include <QPointer>

TemplateGallery *showTemplateGallery(QWidget *window, RenamePreviewViewModel &controller)
{
    auto *gallery = new TemplateGallery(RenamerTemplate::templates(controller.isAIAvailable()), window);
    // Becomes null if the controller is destroyed first; the handlers then skip it, and adding
    // still closes the gallery.
    QPointer<RenamePreviewViewModel> session(&controller);
    // The server may come or go while the gallery is open: its model template with it.
    QObject::connect(&controller, &RenamePreviewViewModel::isAIAvailableChanged, gallery, [gallery, session] {
        if (session)
            gallery->setTemplates(RenamerTemplate::templates(session->isAIAvailable()));
    });
    QObject::connect(gallery, &TemplateGallery::addRequested, gallery, [gallery, session](const RenamerTemplate &t) {
        if (session)
            session->addRenamerFromTemplate(t);
        gallery->done(QDialog::Accepted);
    });
    QObject::connect(gallery, &TemplateGallery::cancelRequested, gallery,
                     [gallery] { gallery->done(QDialog::Rejected); });
    // deleteLater, because finished is emitted from within the gallery's own call.
    QObject::connect(gallery, &QDialog::finished, gallery, &QObject::deleteLater);
    // Returns at once, without waiting for the user.
    gallery->open();
    return gallery;
}
