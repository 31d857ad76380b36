#include "editor/TemplateGalleryPresenter.h"

#include "editor/TemplateGallery.h"
#include "model/RenamerTemplate.h"
#include "session/RenamePreviewViewModel.h"

#include <QPointer>

TemplateGallery *showTemplateGallery(QWidget *window, RenamePreviewViewModel &controller)
{
    auto *gallery = new TemplateGallery(RenamerTemplate::templates(controller.isAIAvailable()), window);
    QPointer<RenamePreviewViewModel> session(&controller);
    QObject::connect(gallery, &TemplateGallery::addRequested, gallery, [gallery, session](const RenamerTemplate &t) {
        if (session)
            session->addRenamerFromTemplate(t);
        gallery->done(QDialog::Accepted);
    });
    QObject::connect(gallery, &TemplateGallery::cancelRequested, gallery,
                     [gallery] { gallery->done(QDialog::Rejected); });
    QObject::connect(gallery, &QDialog::finished, gallery, &QObject::deleteLater);
    gallery->open();
    return gallery;
}
