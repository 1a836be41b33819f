// The driver base's range checks of level data.
#include "kestrane/core/trackerlowlevel.h"

#include "framework/ui/messagebox.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/scripteddriver.h"

#include <gtest/gtest.h>

namespace {

// Rows cover the ways the check can end. A failed read returns false without a box, and good data
// returns true without one. Data flagged out of measurable range returns false after a notice, and
// inaccurate data leaves the decision to the operator. The last row sets both bad flags yet
// expects just the accuracy question, so a refusal ends the check before the measurable range
// notice.
TEST(TrackerLowLevelLevelTest, LevelDataRange) {
    const struct {
        const char* what;
        bool read, accurate, outOfRange;
        // Replies handed to the scripted message boxes. A row with box text but no reply stands
        // for a plain notice.
        QList<int> answers;
        bool result;
        QString box;
    } cases[] = {
        {"read fails", false, true, false, {}, false, ""},
        {"in range", true, true, false, {}, true, ""},
        {"out of measurable range",
         true,
         true,
         true,
         {},
         false,
         "Level Data OUT OF MEASURABLE RANGE.\nYou must re-level, and try again."},
        {"inaccurate, used",
         true,
         false,
         false,
         {IDYES},
         true,
         "Level Data OUT OF ACCURATE RANGE.\nUse data anyway?"},
        {"inaccurate, refused",
         true,
         false,
         true,
         {IDNO},
         false,
         "Level Data OUT OF ACCURATE RANGE.\nUse data anyway?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingCallBack callback;
        ScriptedDriver driver(&callback);
        driver.nivelRead = c.read;
        driver.nivelAccurate = c.accurate;
        driver.nivelOutOfRange = c.outOfRange;
        MessageBoxScript boxes(c.answers);
        double x = 0.0;
        double y = 0.0;
        EXPECT_EQ(driver.CheckLevelDataRange(x, y), c.result);
        // Expected in every row, the failed read included: the presets are read with the same pair
        // of flags, and x and y carry the driver's scripted values back.
        EXPECT_EQ(driver.readNivelPresets, std::make_pair(true, false));
        EXPECT_EQ(x, 1.5);
        EXPECT_EQ(y, -2.5);
        // Fatal on purpose, because the lines below index the first box and would run past an
        // empty list.
        ASSERT_EQ(boxes.Boxes().size(), c.box.isEmpty() ? 0 : 1);
        if (!c.box.isEmpty()) {
            EXPECT_EQ(boxes.Boxes()[0].text, c.box);
            EXPECT_EQ(boxes.Boxes()[0].buttons, c.answers.isEmpty() ? MB_OK : MB_YESNO);
        }
    }
}

} // namespace
