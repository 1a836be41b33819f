// Clouds sent while the main window runs: a change of the offsets from the
// last cloud's moves the window's group on, and the cloud goes under it.
#include "mainwindowtestkit.h"
#include "ulvo/vectorarray.h"

using namespace apptest;

using CloudGroupTest = MainWindowTest;

TEST_F(CloudGroupTest, ACloudWithNewOffsetsStartsTheNextGroup) {
    QStringList groups;
    QStringList sentGroups;
    RunProgram({}, [&](CVantorelDlg& dialog) {
        VectorArray xyz;
        xyz.Add(Vector(1.0, 2.0, 3.0));
        const float offsets[][2] = {{0.25f, 0.0f}, {0.25f, 0.0f}, {0.5f, 0.0f}};
        groups << dialog.GetGroupName();
        for (const auto& pair : offsets) {
            float radial = pair[0];
            float planar = pair[1];
            EXPECT_TRUE(Tracker().SendCloudPoints(&Tracker(), xyz, &radial, &planar));
            groups << dialog.GetGroupName();
        }
        ASSERT_TRUE(PumpUntil([&] { return host->Sent(QStringLiteral("VXIPCloud")).size() == 3; }));
        for (const QJsonObject& cloud : host->Sent(QStringLiteral("VXIPCloud")))
            sentGroups << cloud.value(QStringLiteral("group")).toString();
    });
    ASSERT_EQ(groups.size(), 4);
    EXPECT_NE(groups[1], groups[0]);
    EXPECT_EQ(groups[2], groups[1]);
    EXPECT_NE(groups[3], groups[2]);
    EXPECT_EQ(sentGroups, groups.mid(1));
}
