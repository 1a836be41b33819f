#pragma once
// "Help Pages": a help page from the host's working directory, under
// "ButtonHelp", in a text browser with Back, Next, Stop and Print (a print
// preview). The page is loaded once the window has shown.
#include "vantorel/app/vantoreldialog.h"

#include <QTimer>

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

    // "<working directory>ButtonHelp\<page>", as the original addresses it.
    QString Address() const;
    bool IsNavigatePending() const { return m_navigate.isActive(); }
    QTextBrowser& Browser() const { return *m_browser; }

    QString title;
    QString page;

protected:
    bool OnInitDialog() override;

private:
    void Navigate();
    void OnPrint();

    QTextBrowser* m_browser;
    QTimer m_navigate;
};
