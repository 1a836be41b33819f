// The function keys in the running program: a key released over the main
// window runs its action on the simulated tracker, and the "Fcn Keys" menu
// item edits the program's keys.
#include "kestrane/model/cgridctrl.h"
#include "mainwindowtestkit.h"
#include "vantorel/results/dfcnkeys.h"
#include "vantorel/results/programmablekeys.h"

#include <QKeyEvent>
#include <QTest>

using namespace apptest;

namespace {

constexpr int kFcnKeysMenuItem = 32773;

// The key releases that reach a window after the program's own key rules.
class ReleasesSeen : public QObject {
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease)
            keys << static_cast<QKeyEvent*>(event)->key();
        return false;
    }
};

} // namespace

TEST_F(MainWindowTest, F3MeasuresAPointThatReachesTheHost) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        const ProgrammableKeys& keys = *VantorelApp::FunctionKeys();
        ASSERT_EQ(keys.GetKeys().GetSize(), 12);
        // F3's default is "Measure/Resume".
        ASSERT_EQ(keys.GetKeys()[2]->GetValue(), 1);
        QString message;
        ASSERT_TRUE(Store().SetMeasureProfileByName(QStringLiteral("Single Pt. To VX"), message))
            << message.toStdString();
        QTest::keyClick(&dialog, Qt::Key_F3);
        EXPECT_TRUE(
            PumpUntil([&] { return !host->Sent(QStringLiteral("VXIPMeasurement")).isEmpty(); }));
    });
    const QList<QJsonObject> points = host->Sent(QStringLiteral("VXIPMeasurement"));
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0].value(QStringLiteral("data")).toArray().size(), 1);
}

TEST_F(MainWindowTest, F5LeftByTheKeysGoesOnToTheWindowAndATakenKeyDoesNot) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        ReleasesSeen seen;
        dialog.installEventFilter(&seen);
        // F5's default "End Acquisition OK" leaves the key; F2 steps the
        // target name back.
        dialog.SetTargetName(QStringLiteral("p4"));
        QTest::keyClick(&dialog, Qt::Key_F5);
        QTest::keyClick(&dialog, Qt::Key_F2);
        dialog.removeEventFilter(&seen);
        EXPECT_EQ(seen.keys, QList<int>{Qt::Key_F5});
        EXPECT_EQ(dialog.GetTargetName(), QStringLiteral("p3"));
    });
    EXPECT_TRUE(host->Sent(QStringLiteral("VXIPMeasurement")).isEmpty());
}

TEST_F(MainWindowTest, FcnKeysMenuItemEditsTheProgramsKeys) {
    int shown = 0;
    DialogScript keysDialog(DFcnKeys::IDD, [&](Dialog& dialog) {
        ++shown;
        CGridCtrl* grid = static_cast<DFcnKeys&>(dialog).GetGrid();
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(grid->ValidateAndModifyCellContents(3, 1, QStringLiteral("Motors Off")));
        ASSERT_TRUE(dialog.ClickButton(IDOK));
    });
    RunProgram({}, [&](CVantorelDlg& dialog) {
        EXPECT_TRUE(dialog.RunCommand(kFcnKeysMenuItem));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(VantorelApp::FunctionKeys()->GetKeys()[2]->GetValue(), 9);
    });
}
