#include "window/panels/FilePanel.h"

#include "platform/PreferencesStore.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

namespace FilePanel {

namespace {

QString &lastFolder()
{
    static QString folder;
    return folder;
}

// The folder to start in: the one kept for the request, else this process's last, while
// it is still a folder; else the home folder.
QString startFolder(const FilePanelRequest &request)
{
    QStringList candidates;
    if (request.folderMemory)
        candidates.append(request.folderMemory->value(QString::fromLatin1(lastFolderKey)).toString());
    candidates.append(lastFolder());
    for (const QString &folder : std::as_const(candidates)) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

} // namespace

QFileDialog *makeDialog(QWidget *window, const FilePanelRequest &request)
{
    auto *dialog = new QFileDialog(window);
    // The desktop's dialog (a portal) takes no widget of ours, so it could not show the
    // message.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(request.acceptLabel);
    dialog->setDirectory(startFolder(request));
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    if (request.mode == FilePanelRequest::Mode::save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(request.defaultSuffix);
        if (!request.suggestedName.isEmpty())
            dialog->selectFile(request.suggestedName);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    dialog->setLabelText(QFileDialog::Accept, request.acceptLabel);

    if (!request.message.isEmpty()) {
        // Qt's dialog lays its parts out in one grid; the message takes a row of its own
        // under them, as wide as the grid.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout())) {
            auto *label = new QLabel(request.message, dialog);
            label->setObjectName(QStringLiteral("filePanelMessage"));
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    return dialog;
}

void choose(QWidget *window, const FilePanelRequest &request, std::function<void(const std::optional<QString> &)> done)
{
    QFileDialog *dialog = makeDialog(window, request);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QFileDialog> guard(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [guard, memory = request.folderMemory, done = std::move(done)](int result) {
        std::optional<QString> path;
        if (guard) {
            const QStringList files = guard->selectedFiles();
            if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty()) {
                path = files.first();
                // The folder of the file chosen, also when its path was typed: the dialog's
                // own folder is only the one last browsed. A cancelled dialog changes nothing.
                lastFolder() = QFileInfo(*path).absolutePath();
                if (memory)
                    memory->setValue(QString::fromLatin1(lastFolderKey), lastFolder());
            }
        }
        done(path);
    });
    dialog->open();
}

FileChooser orStandard(const FileChooser &chooser)
{
    return chooser ? chooser : FileChooser(choose);
}

} // namespace FilePanel
