#pragma once

class QDialog;
class RenamerView;

// How the main window shows the AI assist sheet (its aiAssist sheet factory): the sheet
// builds through the view's controller, which owns the generation, adds the renamer to
// the sidebar's top level and selects it, whether or not the sheet is still open.
namespace AIAssistPresenter {

// The sheet, parented to the view; null while the controller has no language model, so
// that the sheet is never shown without one.
QDialog *makeSheet(RenamerView &view);

} // namespace AIAssistPresenter
