// While work waits on its dialog apart (a process's progress dialog), the
// operator keeps it in sight: a box or a window opened from another window
// of the program (a modeless editor) raises that window as it shows, and
// once it closes the work's dialog comes back above it.
#include "framework/fiber.h"
#include "framework/ui/dialog.h"
#include "framework/ui/messagebox.h"
#include "support/operatorinput.h"
#include "support/pumpuntil.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr int IDD_MAIN = 4951;
constexpr int IDD_WORK = 4952;
constexpr int IDD_EDITOR = 4953;
constexpr int IDD_NOTES = 4954;

class PlainDlg : public Dialog {
public:
    PlainDlg(int idd, const QString& caption, QWidget* parent = nullptr) : Dialog(idd, parent) {
        SetWindowText(caption);
        addButton(IDOK, QStringLiteral("OK"));
        addButton(IDCANCEL, QStringLiteral("Cancel"));
    }
};

// The windows raised, in order, by caption.
class RaiseLog : public QObject {
public:
    void Watch(QWidget& window) { window.installEventFilter(this); }
    QStringList raised;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange)
            raised << static_cast<QWidget*>(watched)->windowTitle();
        return QObject::eventFilter(watched, event);
    }
};

struct Closing {
    const char* name;
    // Opens a window from the editor and lets the operator close it.
    std::function<void(Dialog& editor)> openAndClose;
};

class ProcessDialogSight : public ::testing::TestWithParam<Closing> {};

TEST_P(ProcessDialogSight, TheWorksDialogIsAboveTheEditorOnceTheWindowOpenedFromItCloses) {
    PlainDlg main(IDD_MAIN, QStringLiteral("Main"));
    main.show();
    auto* editor = new PlainDlg(IDD_EDITOR, QStringLiteral("Editor"), &main);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(editor->Create(&main));
    const QPointer<Dialog> editorAlive(editor);

    const int owner = 0;
    QPointer<Dialog> work;
    std::optional<int> result;
    Fiber::Start(
        [&] {
            PlainDlg dialog(IDD_WORK, QStringLiteral("Work"), &main);
            dialog.SetEndsItself(true);
            work = &dialog;
            result = dialog.DoModal();
        },
        &owner, nullptr);
    ASSERT_FALSE(work.isNull());
    RaiseLog log;
    log.Watch(*editor);
    log.Watch(*work);

    GetParam().openAndClose(*editor);
    ASSERT_FALSE(work.isNull());
    EXPECT_TRUE(work->isVisible());
    // The editor came up with the window opened from it; the work's dialog
    // came back above it last.
    ASSERT_FALSE(log.raised.isEmpty());
    EXPECT_TRUE(log.raised.contains(QStringLiteral("Editor")))
        << log.raised.join(',').toStdString();
    EXPECT_EQ(log.raised.last(), QStringLiteral("Work")) << log.raised.join(',').toStdString();

    work->EndDialog(IDOK);
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    if (editorAlive)
        editorAlive->DestroyWindow();
}

const Closing kClosings[] = {
    {"Box",
     [](Dialog& editor) {
         bool answered = false;
         MessageBoxScript show([&](const MessageBoxRecord&) {
             QTimer::singleShot(0, [&] {
                 auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                 ASSERT_NE(box, nullptr);
                 OperatorKey(box, Qt::Key_Return);
                 answered = true;
             });
             return MessageBoxScript::kShow;
         });
         MessageBox(&editor, QStringLiteral("Notes"), QStringLiteral("Help Notes"), MB_OK);
         EXPECT_TRUE(answered);
     }},
    {"Window",
     [](Dialog& editor) {
         PlainDlg notes(IDD_NOTES, QStringLiteral("Notes"), &editor);
         ASSERT_TRUE(notes.Create(&editor));
         editor.raise();
         notes.raise();
         OperatorClick(notes.GetDlgItem(IDOK));
         ASSERT_TRUE(PumpUntil([&] { return !notes.isVisible(); }));
     }},
};

INSTANTIATE_TEST_SUITE_P(Closings, ProcessDialogSight, ::testing::ValuesIn(kClosings),
                         [](const ::testing::TestParamInfo<Closing>& info) {
                             return std::string(info.param.name);
                         });

// The operator brings up the window the work's dialog blocks while it runs:
// the main window made active (the window manager's answer to a press on it,
// since Qt takes no input there). The work's dialog comes back above it,
// raised once.
struct BringingUp {
    const char* name;
    std::function<void(Dialog& main, Dialog& editor)> bringUp;
};

class ProcessDialogSightOnPress : public ::testing::TestWithParam<BringingUp> {};

TEST_P(ProcessDialogSightOnPress, TheWorksDialogComesBackAboveTheWindowTheOperatorBringsUp) {
    PlainDlg main(IDD_MAIN, QStringLiteral("Main"));
    main.show();
    auto* editor = new PlainDlg(IDD_EDITOR, QStringLiteral("Editor"), &main);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(editor->Create(&main));
    const QPointer<Dialog> editorAlive(editor);

    const int owner = 0;
    QPointer<Dialog> work;
    std::optional<int> result;
    Fiber::Start(
        [&] {
            PlainDlg dialog(IDD_WORK, QStringLiteral("Work"), &main);
            dialog.SetEndsItself(true);
            work = &dialog;
            result = dialog.DoModal();
        },
        &owner, nullptr);
    ASSERT_FALSE(work.isNull());
    // The work's dialog, shown last, has the keyboard.
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == work.data(); }));
    QApplication::processEvents();
    RaiseLog log;
    log.Watch(*editor);
    log.Watch(main);
    log.Watch(*work);

    GetParam().bringUp(main, *editor);
    EXPECT_TRUE(PumpUntil([&] { return !log.raised.isEmpty(); }));
    QApplication::processEvents();
    EXPECT_EQ(log.raised, QStringList{QStringLiteral("Work")});
    EXPECT_TRUE(work->isVisible());

    work->EndDialog(IDOK);
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    if (editorAlive)
        editorAlive->DestroyWindow();
}

const BringingUp kBringingsUp[] = {
    {"MainWindowMadeActive", [](Dialog& main, Dialog&) { main.activateWindow(); }},
};

INSTANTIATE_TEST_SUITE_P(BringingsUp, ProcessDialogSightOnPress, ::testing::ValuesIn(kBringingsUp),
                         [](const ::testing::TestParamInfo<BringingUp>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
