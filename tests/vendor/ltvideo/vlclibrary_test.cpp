// The one player loader: the library named in the settings or a stand-in in
// its place; the overview camera's video control plays through it.
#include "framework/settings.h"
#include "support/recordingvlc.h"
#include "vendor/ltvideo/ltvideo2ctrl.h"
#include "vendor/ltvideo/vlclibrary.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

const QString kSection = QStringLiteral("LTVideo");

class VlcLibraryTest : public ::testing::Test {
protected:
    // The settings store and the recorded calls outlive a single test, so both are cleared first;
    // a leftover library name or call would change what the next test sees.
    void SetUp() override {
        AppSettings::Store().remove(kSection);
        RecordingVlc::calls.clear();
    }
    void TearDown() override {
        VlcLibrary::SetStandIn(nullptr);
        AppSettings::Store().remove(kSection);
    }
};

TEST_F(VlcLibraryTest, AStandInAnswersInTheLibrarysPlace) {
    VlcLibrary::SetStandIn(&RecordingVlc::kFunctions);
    AppSettings::WriteProfileString(kSection, QStringLiteral("Library"),
                                    QStringLiteral("libnovideoplayer.so.5"));
    EXPECT_EQ(VlcLibrary::Load(), &RecordingVlc::kFunctions);
    EXPECT_TRUE(CLtvideo2ctrl1::CanLoadPlayer());
    VlcLibrary::SetStandIn(nullptr);
    QString reason;
    EXPECT_EQ(VlcLibrary::Load(&reason), nullptr);
    EXPECT_FALSE(reason.isEmpty());
}

TEST_F(VlcLibraryTest, TheOverviewVideoControlPlaysThroughTheLoader) {
    VlcLibrary::SetStandIn(&RecordingVlc::kFunctions);
    CLtvideo2ctrl1 control;
    control.SetAddress(QStringLiteral("10.0.0.7"));
    control.Start();
    control.Stop();
    // The list fixes the order as well: the media is released once the player holds it, mouse
    // input and window are set before play, and Stop releases the player before the instance.
    EXPECT_EQ(RecordingVlc::calls,
              QStringList({"new", "media_new_location rtsp://10.0.0.7/camera",
                           "media_player_new_from_media", "media_release", "video_set_mouse_input",
                           "media_player_set_xwindow", "media_player_play", "media_player_stop",
                           "media_player_release", "release"}));
}

} // namespace
