/*
 * Takes renamers out to a property list file and brings them back in, each as a chain of
 * callbacks: file dialog, background task, then alert. An export takes its list from the model
 * before the dialog opens and encodes it once a path is chosen, so the task only writes bytes. An
 * import reads and parses in the task, and the model changes only in the finishing callback.
 * Window and model may go away between the steps, so both travel as QPointer and are tested again
 * before use.
 */
#include "window/panels/RenamerFilePanels.h"

#include "model/RenamersFile.h"
#include "platform/AppIdentity.h"
#include "platform/ChosenFile.h"
#include "platform/Plist.h"
#include "platform/WholeFileWriter.h"
#include "session/RenamePreviewViewModel.h"
#include "window/style/AlertText.h"
#include "window/BackgroundTasks.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

// Without its dot: exportFileName adds the dot and counts it separately.
const QString plistSuffix = QStringLiteral("plist");
// Counted in UTF-8 bytes, not in QChars.
constexpr qsizetype maxFileNameBytes = 255;

QStringList renamerFileFilters()
{
    return {QStringLiteral("Renamers (*.plist)")};
}

void showAlert(QWidget *window, QMessageBox::Icon icon, const QString &title, const QString &text,
               const QString &informative)
{
    // On the heap because open() returns at once and the box must outlive this call;
    // WA_DeleteOnClose frees it. The text starts empty and is set through AlertText.
    auto *box = new QMessageBox(icon, title, QString(), QMessageBox::Ok, window);
    AlertText::setText(box, text);
    if (!informative.isEmpty())
        AlertText::setInformativeText(box, informative);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QString exportMessage(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("Export 1 renamer. Use File \u2192 Import Renamers\u2026 to add it on another computer.");
    return QStringLiteral("Export ") + QString::number(count)
           + QStringLiteral(" renamers. Use File \u2192 Import Renamers\u2026 to add them on another computer.");
}

// What reading a chosen renamers file gave: its renamers, or none when it holds none or
// could not be read.
using ImportedRenamers = std::optional<QList<LegacyStore::PortableRenamer>>;

// A failed read, bytes that give no renamers and an empty list all come back as none. A list that
// is returned therefore holds at least one renamer, which the wording in reportImport relies on.
ImportedRenamers readRenamersFile(const QString &path)
{
    const ChosenFile::Contents contents = ChosenFile::read(path, Plist::maxInputSize);
    if (contents.failure != ChosenFile::Failure::none)
        return std::nullopt;
    ImportedRenamers renamers = LegacyStore::portableRenamersFromPropertyList(contents.bytes);
    if (renamers && renamers->isEmpty())
        return std::nullopt;
    return renamers;
}

void reportImport(QWidget *window, RenamePreviewViewModel &model, const QString &fileName,
                  const ImportedRenamers &renamers)
{
    const QString title = QStringLiteral("Import Renamers");
    if (!renamers) {
        showAlert(window, QMessageBox::Warning, title, QStringLiteral("No renamers found"),
                  u'\u201C' + fileName + QStringLiteral("\u201D isn't a ") + AppIdentity::displayName()
                      + QStringLiteral(" renamers file."));
        return;
    }
    // The list was tested just above, so it can be dereferenced. From here on the model may have
    // changed, and the rest only words the result.
    const RenamePreviewViewModel::RenamerImportResult result = model.importRenamers(*renamers);
    // With 3 added and 2 already had, the alert says "Imported 3 renamers" and below it "2 were
    // already in your list, so they were skipped." With none already had, `skipped` stays empty
    // and showAlert leaves out the second text.
    if (result.added > 0) {
        QString skipped;
        if (result.alreadyHad == 1)
            skipped = QStringLiteral("1 was already in your list, so it was skipped.");
        else if (result.alreadyHad > 1)
            skipped = QString::number(result.alreadyHad)
                      + QStringLiteral(" were already in your list, so they were skipped.");
        const QString text = result.added == 1
                                 ? QStringLiteral("Imported 1 renamer")
                                 : QStringLiteral("Imported ") + QString::number(result.added) + QStringLiteral(" renamers");
        showAlert(window, QMessageBox::Information, title, text, skipped);
        return;
    }
    // Nothing was added, so the count is that of the file's own list, which is at least 1.
    const qsizetype count = renamers->size();
    const QString informative =
        count == 1 ? QStringLiteral("The renamer in \u201C") + fileName + QStringLiteral("\u201D is already in your list.")
                   : QStringLiteral("All ") + QString::number(count) + QStringLiteral(" renamers in \u201C") + fileName
                         + QStringLiteral("\u201D are already in your list.");
    showAlert(window, QMessageBox::Information, title, QStringLiteral("Nothing new to import"), informative);
}

// Writes the whole file or leaves what was there; the error text, or empty on success. The
// folder is the user's: nothing in it but the new file is touched, not even a name that
// looks like a new file a killed save left.
QString writeAtomically(const QString &path, const QByteArray &data)
{
    const WholeFileWriter::Result written =
        WholeFileWriter::write(path, data, std::nullopt, {}, WholeFileWriter::Leftovers::keep);
    if (written.ok())
        return QString();
    // The name was the user's choice: another one, or a folder of their own, avoids the link.
    if (written.refusedLink)
        return written.reason + QStringLiteral("; choose another name or folder.");
    // The reason is set into a sentence here, so the closing full stop is added after it.
    return QStringLiteral("\u201C") + QFileInfo(path).fileName() + QStringLiteral("\u201D could not be written: ")
           + written.reason + u'.';
}

} // namespace

QString defaultExportName()
{
    return AppIdentity::displayName() + QStringLiteral(" Renamers");
}

QString exportFileName(const QString &suggestedName)
{
    QString name = suggestedName;
    name.replace(u'/', u':');
    // 255 less the dot and the 5 bytes of "plist" leaves 249 bytes for the name itself.
    const qsizetype budget = maxFileNameBytes - 1 - plistSuffix.size();
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < name.size()) {
        // Joins a surrogate pair into one character so that the cut can't fall between its halves.
        // An unpaired surrogate is taken as it is and counts 3 bytes, as many as the replacement
        // character that UTF-8 would hold for it.
        const char32_t c = name.at(end).isHighSurrogate() && end + 1 < name.size() && name.at(end + 1).isLowSurrogate()
                               ? QChar::surrogateToUcs4(name.at(end), name.at(end + 1))
                               : char32_t(name.at(end).unicode());
        const int units = c > 0xFFFF ? 2 : 1;
        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        // Tested before `end` moves, so `end` stays on a character boundary. With a name of 100
        // euro signs at 3 bytes each, 83 fill the 249 bytes exactly and the 84th stops the loop.
        if (bytes + length > budget)
            break;
        bytes += length;
        end += units;
    }
    name.truncate(end);
    return name + u'.' + plistSuffix;
}

void presentExportPanel(QWidget *window, RenamePreviewViewModel &model, const std::optional<QSet<QString>> &renamerIDs,
                        bool includeFolders, const QString &suggestedName, const FileChooser &chooser)
{
    // Taken before the dialog opens: the count in its message and the file written later come from
    // the same list, even if the model changes meanwhile.
    const QList<LegacyStore::PortableRenamer> renamers = model.exportRenamers(renamerIDs, includeFolders);
    if (renamers.isEmpty())
        return;

    FilePanelRequest request;
    request.mode = FilePanelRequest::Mode::save;
    request.acceptLabel = QStringLiteral("Export");
    request.message = exportMessage(renamers.size());
    request.nameFilters = renamerFileFilters();
    request.defaultSuffix = plistSuffix;
    request.suggestedName = exportFileName(suggestedName);
    request.folderMemory = model.store();

    // The dialog outlives this call, so plain pointers could dangle by the time a path is chosen;
    // these turn null when their object is destroyed.
    QPointer<QWidget> target(window);
    QPointer<RenamePreviewViewModel> owner(&model);
    FilePanel::orStandard(chooser)(window, request, [target, owner, renamers](const std::optional<QString> &path) {
        // Only the model is required here, since the task runs among its background tasks. If the
        // window has gone, the file is still written and only a failure alert is dropped.
        if (!path || !owner)
            return;
        const QByteArray data = LegacyStore::renamersPropertyList(renamers);
        runTask<QString>(
            backgroundTasks(*owner),
            [path = *path, data](const CancelToken &) {
                // Empty data means the encoding gave nothing. Returning the error without writing
                // keeps an existing file at the path from being replaced by an empty one. The task
                // holds copies of the path and bytes and touches neither window nor model.
                return data.isEmpty() ? QStringLiteral("The renamers could not be encoded.")
                                      : writeAtomically(path, data);
            },
            [target](QString &&error, const CancelToken &) {
                // Success is silent; an empty text is how writeAtomically reports it.
                if (!error.isEmpty() && target)
                    showAlert(target, QMessageBox::Warning, QStringLiteral("Export Renamers"),
                              QStringLiteral("Couldn't export the renamers"), error);
            });
    });
}

void presentImportPanel(QWidget *window, RenamePreviewViewModel &model, const FileChooser &chooser)
{
    FilePanelRequest request;
    request.mode = FilePanelRequest::Mode::open;
    request.acceptLabel = QStringLiteral("Import");
    request.message = QStringLiteral("Choose a renamers file exported from ") + AppIdentity::displayName() + u'.';
    request.nameFilters = renamerFileFilters();
    request.folderMemory = model.store();

    QPointer<QWidget> target(window);
    QPointer<RenamePreviewViewModel> owner(&model);
    FilePanel::orStandard(chooser)(window, request, [target, owner](const std::optional<QString> &path) {
        if (!path || !owner)
            return;
        // The task gets only the path. The parsed renamers come back to the callback below, the
        // one place where the model is touched.
        runTask<ImportedRenamers>(
            backgroundTasks(*owner), [path = *path](const CancelToken &) { return readRenamersFile(path); },
            [target, owner, fileName = QFileInfo(*path).fileName()](ImportedRenamers &&renamers, const CancelToken &) {
                // Unlike an export, this needs both: without the window nothing is imported,
                // because the result could not be reported.
                if (target && owner)
                    reportImport(target, *owner, fileName, renamers);
            });
    });
}
