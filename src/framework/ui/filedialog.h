#pragma once
// Every file dialog of the system goes through GetFilePath, as message boxes
// go through MessageBox. A script installed by a test (FileDialogScript)
// answers with a path or with Cancel and records what the dialog asked;
// unattended, the dialog is cancelled and that is logged; otherwise the
// operator chooses in a QFileDialog.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

struct FileDialogRequest {
    bool open = true; // an open-file dialog; false for save
    QString title;
    // In the system's form: pairs of description and patterns, each ended
    // by '|', the list ended by a second '|'.
    QString filter;
    QString defaultExtension;
    QString fileName; // the initial name, possibly a pattern
    QString initialFolder;
    bool resizable = true;
};

// The filter as Qt's name filters ("Description (*.a *.b)").
QStringList FileDialogNameFilters(const QString& filter);

// The chosen path, or nothing when the dialog was cancelled.
std::optional<QString> GetFilePath(const FileDialogRequest& request, QWidget* parent = nullptr);

// While alive, answers every file dialog of the user-interface thread and
// records its request. Scripts nest; the newest answers. A script made with
// kShow lets the dialog show as the operator sees it, headless too.
class FileDialogScript {
public:
    // A path, or nothing for Cancel.
    using Answerer = std::function<std::optional<QString>(const FileDialogRequest& request)>;
    struct ShowToTheOperator {};
    static constexpr ShowToTheOperator kShow{};

    explicit FileDialogScript(Answerer answerer);
    explicit FileDialogScript(ShowToTheOperator);
    ~FileDialogScript();
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    const QList<FileDialogRequest>& Requests() const { return m_requests; }

private:
    friend std::optional<QString> GetFilePath(const FileDialogRequest&, QWidget*);

    Answerer m_answerer;
    QList<FileDialogRequest> m_requests;
};
