/*
 * Answers a request for a file path from the newest script, as cancelled, or from a real
 * QFileDialog, tried in that order. Scripts register themselves in a static list when built and
 * leave it when destroyed, and GetFilePath consults the last one. A script without an answerer
 * records the request and then lets the dialog show.
 */
#include "framework/ui/filedialog.h"

#include "framework/log.h"
#include "framework/ui/dialog.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

namespace {

// Installed and consulted on the user-interface thread only.
QList<FileDialogScript*>& scripts() {
    static QList<FileDialogScript*> list;
    return list;
}

} // namespace

// Walks the parts in pairs and stops at the first empty description, which is how the closing '|'
// ends the list. "Text|*.txt;*.log||" splits into "Text", "*.txt;*.log", "" and "", and gives the
// single filter "Text (*.txt *.log)".
QStringList FileDialogNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        if (description.isEmpty())
            break;
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that shows its patterns already is taken as it is.
        filters.append(description.contains(QLatin1Char('('))
                           ? description
                           : QStringLiteral("%1 (%2)").arg(description, patterns));
    }
    return filters;
}

std::optional<QString> GetFilePath(const FileDialogRequest& request, QWidget* parent) {
    // True when the newest script has no answerer. It later lifts the unattended cancel, but not
    // the one for a closing program.
    const bool shown = !scripts().isEmpty() && !scripts().last()->m_answerer;
    if (!scripts().isEmpty()) {
        FileDialogScript* script = scripts().last();
        script->m_requests.append(request);
        if (!shown)
            return script->m_answerer(request);
    }
    if (ProgramClosing() || QuitMessagePosted()) {
        AppLog::Info(QStringLiteral("File dialog \"%1\" cancelled: the program is closing")
                         .arg(request.title));
        return std::nullopt;
    }
    if (IsUnattended() && !shown) {
        AppLog::Info(QStringLiteral("File dialog \"%1\" cancelled: no operator is present.")
                         .arg(request.title));
        return std::nullopt;
    }
    // Like a modal dialog, it blocks its owner chain only. Should the owner
    // go while it is open, it goes with it, as cancelled.
    const QPointer<QFileDialog> dialog =
        new QFileDialog(parent ? parent : ModalOwner(), request.title, request.initialFolder);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setNameFilters(FileDialogNameFilters(request.filter));
    dialog->setDefaultSuffix(request.defaultExtension);
    // A pattern such as "*.txt" is no file name, so the name field is then left alone.
    if (!request.fileName.contains(QLatin1Char('*')))
        dialog->selectFile(request.fileName);
    dialog->setSizeGripEnabled(request.resizable);
    RunWindowLoop(dialog.data());
    std::optional<QString> chosen;
    // The pointer is null when the owner took the dialog with it, so it is tested before any use;
    // deleting null below does nothing.
    if (dialog && dialog->result() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().first();
    delete dialog.data();
    return chosen;
}

FileDialogScript::FileDialogScript(Answerer answerer) : m_answerer(std::move(answerer)) {
    scripts().append(this);
}

FileDialogScript::FileDialogScript(ShowToTheOperator) {
    scripts().append(this);
}

FileDialogScript::~FileDialogScript() {
    scripts().removeOne(this);
}
