/*
 * Implements choose with a heap-allocated QFileDialog opened asynchronously. The callback runs
 * only from fileSelected, and only with a non-empty path.
 */
#include "ui/form/FileDialogFolderChooser.h"

#include <QFileDialog>

void FileDialogFolderChooser::choose(QWidget* parent, const QString& startFolder,
                                     std::function<void(const QString& folder)> chosen)
{
    auto* dialog = new QFileDialog(parent, QString::fromUtf8(message), startFolder);
    // The dialog deletes itself on close, so nothing else needs to free it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QString::fromUtf8(acceptText));
    // The dialog is a child of the form: the answer never outlives it.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& folder) {
                         // An empty path is dropped, so `chosen` never receives an empty folder.
                         if (!folder.isEmpty())
                             chosen(folder);
                     });
    // open() returns at once, unlike exec(), so the event loop keeps running while the dialog is
    // up.
    dialog->open();
}
