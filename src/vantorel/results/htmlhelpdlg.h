#pragma once
// "Help Pages": a help page from the host's working directory, under
// "ButtonHelp", in a text browser with Back, Next, Stop and Print (a print
// preview). The page is loaded once the window has shown. A page that only
// lists what the host can send opens modeless: it changes nothing, so it
// stays usable beside a running measurement.
#include "vantorel/app/vantoreldialog.h"

#include <QTimer>
#include <memory>

class ModelessDialogHelper;
class ModelessDialogTracker;
class QTextBrowser;

class HTMLHelpDlg : public VantorelDialog {
    Q_OBJECT
public:
    enum { IDD = 171 };
    enum {
        IDC_BACK = 1043,
        IDC_BROWSER = 1050,
        IDC_PRINT = 1051,
        IDC_STOP = 1053,
        IDC_NEXT = 1054
    };
    static constexpr const char* kPersistKey = "vantorel_htmlHelpDlg";
    static constexpr int kNavigateMs = 50;

    // The page is a path below "ButtonHelp" with backslashes between its
    // folders, as the host's help files name it.
    HTMLHelpDlg(const QString& title, const QString& page, QWidget* parent = nullptr);
    ~HTMLHelpDlg() override;

    // Opens the page in a modeless window that the tracker keeps and that
    // goes when closed; a window the tracker still keeps comes forward
    // instead, showing the page.
    static HTMLHelpDlg* OpenModeless(ModelessDialogTracker& tracker, const QString& title,
                                     const QString& page, QWidget* parent);

    // "<working directory>ButtonHelp\<page>", as the original addresses it.
    QString Address() const;
    bool IsNavigatePending() const { return m_navigate.isActive(); }
    QTextBrowser& Browser() const { return *m_browser; }

    QString title;
    QString page;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    void Navigate();
    void OnPrint();

    QTextBrowser* m_browser;
    QTimer m_navigate;
    // Modeless: the tracker's hold on the window, which deletes itself.
    std::unique_ptr<ModelessDialogHelper> m_modeless;
};
