/*
 * Shows a local help page in a text browser, either as a modal dialog or as a modeless window that
 * a tracker object keeps hold of. Both ways load the page through the same short single-shot
 * timer: opening the dialog or asking for another page only stores the page and starts the timer,
 * and its timeout resolves the path and loads the file. Whether m_modeless is set decides how the
 * window closes and who frees it.
 */
#include "vantorel/results/htmlhelpdlg.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/modelessdialog.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextBrowser>
#include <QUrl>

HTMLHelpDlg::HTMLHelpDlg(const QString& titleText, const QString& pageText, QWidget* parent)
    : VantorelDialog(IDD, parent), title(titleText), page(pageText),
      m_browser(new QTextBrowser(this)) {
    SetWindowText(QStringLiteral("Help Pages"));
    KeepWindowRect(QString::fromLatin1(kPersistKey), kResizable);
    addButton(IDC_BACK, QStringLiteral("<< Back"), Place{0, 0});
    addButton(IDC_STOP, QStringLiteral("Stop"), Place{0, 1});
    addButton(IDC_NEXT, QStringLiteral("Next >>"), Place{0, 2});
    addButton(IDC_PRINT, QStringLiteral("Print"), Place{0, 3});
    addControl(IDC_BROWSER, m_browser, Place{1, 0, 1, 4});
    // Next stays disabled until Back has been pressed once, since before that there is no page to
    // go forward to.
    EnableItem(IDC_NEXT, false);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // One load per request: starting the timer again while it runs restarts the wait, so two quick
    // requests load only the later page.
    m_navigate.setSingleShot(true);
    m_navigate.setInterval(kNavigateMs);
    connect(&m_navigate, &QTimer::timeout, this, [this] { Navigate(); });
    OnCommand(IDC_BACK, [this] {
        m_browser->backward();
        EnableItem(IDC_NEXT, true);
    });
    OnCommand(IDC_NEXT, [this] { m_browser->forward(); });
    // A page loads at once, so nothing is loading by the time Stop is pressed.
    OnCommand(IDC_STOP, [] {});
    OnCommand(IDC_PRINT, [this] { OnPrint(); });
}

HTMLHelpDlg::~HTMLHelpDlg() = default;

HTMLHelpDlg* HTMLHelpDlg::OpenModeless(ModelessDialogTracker& tracker, const QString& title,
                                       const QString& page, QWidget* parent) {
    // While the tracker still keeps a window, that window is reused: it gets the new page and the
    // timer, and no second window is built.
    if (tracker.IsAlreadyPopped(true)) {
        auto* open = static_cast<HTMLHelpDlg*>(tracker.GetDlg());
        open->page = page;
        open->m_navigate.start();
        return open;
    }
    auto* window = new HTMLHelpDlg(title, page, parent);
    // Set before the window is shown, because OnCancel and PostNcDestroy tell a modeless window
    // from a modal one by this member.
    window->m_modeless = std::make_unique<ModelessDialogHelper>(tracker, window);
    DlgFontCode::PreModelessWithFont(window, parent);
    return window;
}

void HTMLHelpDlg::OnCancel() {
    if (!m_modeless) {
        Dialog::OnCancel();
        return;
    }
    DestroyWindow();
}

// A modal dialog returns at once and stays with its caller. A modeless one gives up the tracker's
// hold and deletes itself, so a pointer from OpenModeless must not be used after the window has
// closed.
void HTMLHelpDlg::PostNcDestroy() {
    if (!m_modeless)
        return;
    // Keeps a pending load from running between the closing of the window and the deferred
    // deletion.
    m_navigate.stop();
    // Let go now, so the tracker sees the window closed; the object goes later.
    if (ModelessDialogTracker* tracker = m_modeless->GetTracker())
        tracker->CloseDialog();
    deleteLater();
}

bool HTMLHelpDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    SetSmallIcon();
    UlvoLang.Translate(this, 1);
    if (!title.isEmpty())
        SetWindowText(title);
    if (!page.isEmpty())
        m_navigate.start();
    return true;
}

// No separator is put between the two parts, so the working directory must end with one:
// "C:/Work/" and "a\b.htm" give "C:/Work/ButtonHelp\a\b.htm". Without an instrument the result is
// a relative path.
QString HTMLHelpDlg::Address() const {
    VXTrackerLink* instrument = VantorelApp::Instrument();
    const QString folder = instrument ? instrument->GetWorkingDirectory() : QString();
    return QString::asprintf("%sButtonHelp\\%s", qUtf8Printable(folder), qUtf8Printable(page));
}

void HTMLHelpDlg::Navigate() {
    m_navigate.stop();
    QString path = Address();
    // Qt takes only forward slashes as separators on every platform, so the example above becomes
    // "C:/Work/ButtonHelp/a/b.htm" before the file is looked up.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path = QDir::cleanPath(path);
    // A page that is not there would leave the window blank: it says so.
    if (!QFileInfo(path).isFile()) {
        AppLog::Warning(QStringLiteral("Help page %1 is missing").arg(path));
        m_browser->clear();
        m_browser->setPlainText(
            QStringLiteral("The help page \"%1\" is missing.\n\nIt was looked for at %2")
                .arg(page, QDir::toNativeSeparators(path)));
        return;
    }
    m_browser->setSource(QUrl::fromLocalFile(path));
}

void HTMLHelpDlg::OnPrint() {
    // A preview waits for a person.
    if (IsUnattended()) {
        AppLog::Info(QStringLiteral("Help page print preview skipped: no operator"));
        return;
    }
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, this);
    // The preview holds the help window only: a measurement beside it goes on.
    preview.setWindowModality(Qt::WindowModal);
    // The preview asks for its pages by this signal, possibly several times, for instance after a
    // change of paper size, so the browser prints afresh on each request.
    connect(&preview, &QPrintPreviewDialog::paintRequested, m_browser,
            [this](QPrinter* target) { m_browser->print(target); });
    preview.exec();
}
