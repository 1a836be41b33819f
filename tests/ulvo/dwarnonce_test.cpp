// The warning the operator can switch off for good, and the picture helpers.
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "ulvo/dwarnonce.h"
#include "ulvo/ulvoimagehelper.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

const QString kSection = QStringLiteral("WarnOnce");

class WarnOnceTest : public ::testing::Test {
protected:
    // The section is wiped before and after each test because the store outlives the fixture: a
    // key left switched off would suppress dialogs the next test waits for.
    void SetUp() override { AppSettings::Store().remove(kSection); }
    void TearDown() override { AppSettings::Store().remove(kSection); }
};

TEST_F(WarnOnceTest, ShowsUntilTheOperatorSwitchesItOff) {
    QStringList shown;
    bool switchOff = false;
    // Reads the text before clicking, since OK ends the dialog. `switchOff` is captured by
    // reference, so setting it between two calls of Warn changes what the script does.
    DialogScript script(DWarnOnce::IDD, [&](Dialog& d) {
        shown.append(d.GetDlgItemText(DWarnOnce::IDC_TEXT));
        if (switchOff)
            d.ClickButton(DWarnOnce::IDC_DONT_SHOW);
        d.ClickButton(IDOK);
    });
    DWarnOnce::Warn(QStringLiteral("KEY"), QStringLiteral("Careful."));
    EXPECT_FALSE(DWarnOnce::IsSwitchedOff(QStringLiteral("KEY")));
    switchOff = true;
    DWarnOnce::Warn(QStringLiteral("KEY"), QStringLiteral("Careful again."));
    EXPECT_TRUE(DWarnOnce::IsSwitchedOff(QStringLiteral("KEY")));
    DWarnOnce::Warn(QStringLiteral("KEY"), QStringLiteral("Not shown."));
    // KEY is switched off by now but OTHER is not, so four calls leave three texts: the switch
    // belongs to one key, not to the whole section.
    DWarnOnce::Warn(QStringLiteral("OTHER"), QStringLiteral("Another key."));
    EXPECT_EQ(shown, QStringList({"Careful.", "Careful again.", "Another key."}));
    EXPECT_EQ(AppSettings::GetProfileInt(kSection, QStringLiteral("KEY"), 0), 1);
}

TEST_F(WarnOnceTest, CancelKeepsTheWarning) {
    // Ticks the box but leaves by reject: the tick counts only when the dialog ends with OK.
    DialogScript script(DWarnOnce::IDD, [](Dialog& d) {
        d.ClickButton(DWarnOnce::IDC_DONT_SHOW);
        d.reject();
    });
    DWarnOnce::Warn(QStringLiteral("KEY"), QStringLiteral("Careful."));
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_FALSE(DWarnOnce::IsSwitchedOff(QStringLiteral("KEY")));
}

TEST(ImageHelperTest, CopiesAPictureAndRefusesAnEmptyOne) {
    QImage source(4, 3, QImage::Format_RGB32);
    source.fill(Qt::blue);
    QImage target;
    ASSERT_TRUE(UlvoImageHelper::CopyCImage(source, target));
    EXPECT_EQ(target, source);
    // Repainting the source would show through if both images shared their pixels.
    source.fill(Qt::red);
    EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::blue)) << "a copy of its own";
    EXPECT_FALSE(UlvoImageHelper::CopyCImage(QImage(), target));
    // A refused copy leaves the earlier 4 x 3 picture in the target.
    EXPECT_EQ(target.size(), QSize(4, 3));
}

TEST(ImageHelperTest, TheScaleKeepsTheAspectRatio) {
    const struct {
        QSize image, area;
        double factor;
    } cases[] = {
        {{640, 480}, {320, 480}, 0.5}, {{640, 480}, {1280, 480}, 1.0},
        {{100, 200}, {400, 400}, 2.0}, {{640, 480}, {0, 480}, 0.0},
        {{0, 0}, {100, 100}, 0.0},
    };
    // The smaller of the two side ratios wins: 100 x 200 in 400 x 400 gives min(4, 2) = 2. A zero
    // side gives 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GetAspectRatioPreservingScalingFactor(c.image, c.area), c.factor)
            << c.image.width() << "x" << c.image.height();
}

} // namespace
