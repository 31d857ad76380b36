#pragma once

class QWidget;
class RenamePreviewViewModel;
class TemplateGallery;

// Opens the template gallery over `window`, modal to it, offering the templates that the
// controller's language-model availability allows, and follows that availability while the
// gallery is open. Adding a template adds it through the controller and closes the gallery;
// cancelling closes it. The gallery deletes itself once closed; the pointer is for callers
// that want to watch it.
TemplateGallery *showTemplateGallery(QWidget *window, RenamePreviewViewModel &controller);
