// The video control with playback off: its stream address, the angles of a
// click and the player library's check.
#include "framework/settings.h"
#include "vendor/ltvideo/ltvideo2ctrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <gtest/gtest.h>
#include <numbers>

namespace {

const QString kSection = QStringLiteral("LTVideo");
// The control reports angles in radians. The tables below are in degrees, so expected values are
// multiplied by this factor.
constexpr double kDegree = std::numbers::pi / 180.0;

// The control is a member, so it is constructed before SetUp runs. The settings written there can
// affect it only if it reads them after construction.
class VideoControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removing the group drops every key under it, so each test starts from the control's
        // defaults apart from Playback.
        AppSettings::Store().remove(kSection);
        AppSettings::SetValue(kSection, QStringLiteral("Playback"), false);
        // The angle tests depend on this size: it puts the picture's centre at (200, 150).
        control.resize(400, 300);
    }
    void TearDown() override { AppSettings::Store().remove(kSection); }

    // A press of the button at the point, as the window system delivers it.
    void Press(Qt::MouseButton button, int x, int y) {
        const QPointF at(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, control.mapToGlobal(at), button, button,
                          Qt::NoModifier);
        // sendEvent delivers synchronously, so any Click handler has finished by the time Press
        // returns.
        QApplication::sendEvent(&control, &press);
    }

    CLtvideo2ctrl1 control;
};

TEST_F(VideoControlTest, TheStreamAddressComesFromThePatternAndTheTracker) {
    control.SetAddress(QStringLiteral("10.1.2.3"));
    // With no UrlPattern stored, the built-in pattern applies and the address takes the place of
    // %1.
    EXPECT_EQ(control.StreamUrl(), QStringLiteral("rtsp://10.1.2.3/camera"));
    AppSettings::WriteProfileString(kSection, QStringLiteral("UrlPattern"),
                                    QStringLiteral("http://%1:8080/overview.mjpg"));
    // The address is not set again: the pattern is looked up on each call, so a changed setting
    // takes effect at once.
    EXPECT_EQ(control.StreamUrl(), QStringLiteral("http://10.1.2.3:8080/overview.mjpg"));
    control.SetColour(1);
    EXPECT_EQ(control.StreamUrl(), QStringLiteral("http://10.1.2.3:8080/overview.mjpg"))
        << "without a colour pattern the colour camera uses the same stream";
    AppSettings::WriteProfileString(kSection, QStringLiteral("ColourUrlPattern"),
                                    QStringLiteral("rtsp://%1/colour"));
    EXPECT_EQ(control.StreamUrl(), QStringLiteral("rtsp://10.1.2.3/colour"));
    control.SetColour(0);
    EXPECT_FALSE(control.IsColour());
    EXPECT_EQ(control.StreamUrl(), QStringLiteral("http://10.1.2.3:8080/overview.mjpg"));
}

// Angles grow linearly from the centre, positive to the right and downwards. For x = 300, (300 -
// 200) / 400 * 20 gives 5 degrees; for y = 225, (225 - 150) / 300 * 15 gives 3.75.
TEST_F(VideoControlTest, ClickAnglesFollowTheFieldOfView) {
    AppSettings::SetValue(kSection, QStringLiteral("HorizontalFieldOfView"), 20.0);
    AppSettings::SetValue(kSection, QStringLiteral("VerticalFieldOfView"), 15.0);
    const struct {
        int x, y;
        double horizontalDegrees, verticalDegrees;
    } cases[] = {
        {200, 150, 0.0, 0.0}, {400, 150, 10.0, 0.0},  {0, 0, -10.0, -7.5},
        {300, 300, 5.0, 7.5}, {100, 225, -5.0, 3.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const auto angles = control.AnglesAt(c.x, c.y);
        EXPECT_NEAR(angles.horizontal, c.horizontalDegrees * kDegree, 1e-12);
        EXPECT_NEAR(angles.vertical, c.verticalDegrees * kDegree, 1e-12);
    }
}

TEST_F(VideoControlTest, ALeftClickRaisesTheClickEventWithItsPointAndAngles) {
    QList<QList<double>> clicks;
    // The lambda holds a reference to the local list while the connection lasts as long as the
    // control, so clicks must be raised only within this test body.
    QObject::connect(&control, &CLtvideo2ctrl1::Click,
                     [&](double h, double v, long x, long y, long unused) {
                         clicks.append({h, v, double(x), double(y), double(unused)});
                     });
    Press(Qt::LeftButton, 300, 75);
    Press(Qt::RightButton, 10, 10);
    // This must be an ASSERT, because the lines below index the first entry.
    ASSERT_EQ(clicks.size(), 1) << "only the left button clicks into the picture";
    // No field of view is stored here, so the defaults apply: 100 / 400 of 16 degrees is 4, and
    // -75 / 300 of 12 degrees is -3.
    EXPECT_NEAR(clicks[0][0], 4.0 * kDegree, 1e-12);
    EXPECT_NEAR(clicks[0][1], -3.0 * kDegree, 1e-12);
    EXPECT_EQ(clicks[0].mid(2), (QList<double>{300.0, 75.0, 0.0}));
}

TEST_F(VideoControlTest, WithPlaybackOffItStartsAndStopsWithoutAPlayer) {
    control.SetAddress(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(control.GetAddress(), QStringLiteral("127.0.0.1"));
    control.Start();
    EXPECT_TRUE(control.IsStarted());
    control.Stop();
    EXPECT_FALSE(control.IsStarted());
}

TEST_F(VideoControlTest, ThePlayerLibraryLoadsOnlyWhenItIsThere) {
    QString reason;
    // This passes only on a machine where the default player library is installed.
    EXPECT_TRUE(CLtvideo2ctrl1::CanLoadPlayer(&reason)) << reason.toStdString();
    AppSettings::WriteProfileString(kSection, QStringLiteral("Library"),
                                    QStringLiteral("libnovideoplayer.so.5"));
    EXPECT_FALSE(CLtvideo2ctrl1::CanLoadPlayer(&reason));
    EXPECT_FALSE(reason.isEmpty());
    // A library without the player's functions is refused by name.
    AppSettings::WriteProfileString(kSection, QStringLiteral("Library"),
                                    QStringLiteral("libz.so.1"));
    EXPECT_FALSE(CLtvideo2ctrl1::CanLoadPlayer(&reason));
    // The reason still held text from the previous failure, so looking for the missing function's
    // name shows that it was rewritten.
    EXPECT_TRUE(reason.contains(QStringLiteral("libvlc_new"))) << reason.toStdString();
    AppSettings::Store().remove(kSection + QStringLiteral("/Library"));
    // With the key gone the default library is used again, and the reason argument may be omitted.
    EXPECT_TRUE(CLtvideo2ctrl1::CanLoadPlayer());
}

} // namespace
