// Popup menus answered by a test's script, and closed unchosen without an
// operator.
#include "framework/log.h"
#include "framework/ui/popupmenu.h"

#include <gtest/gtest.h>

namespace {

// Each item is an id, a text and a check mark. The ids differ from the positions, so a menu that
// returned the position of the second item instead of 7 would be caught.
const QList<PopupMenuItem> kItems = {
    {1, QStringLiteral("First"), false},
    {7, QStringLiteral("Seventh"), true},
};

} // namespace

TEST(PopupMenu, TheScriptChoosesAnOfferedItemAndSeesTheWholeMenu) {
    struct Case {
        int answer;
        int chosen;
    };
    // An id the menu lacks, and 0, choose nothing.
    const Case cases[] = {{7, 7}, {1, 1}, {3, 0}, {0, 0}, {-1, 0}};
    // Each round has its own script, so one recorded menu is expected every time. The record's
    // chosen field must hold the result after checking: an answer of 3 is recorded as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        PopupMenuScript script([&](const PopupMenuRecord&) { return c.answer; });
        EXPECT_EQ(TrackPopupMenu(nullptr, QStringLiteral("QS 2"), kItems, QPoint(30, 40)),
                  c.chosen);
        ASSERT_EQ(script.Menus().size(), 1);
        const PopupMenuRecord& menu = script.Menus()[0];
        EXPECT_EQ(menu.title, QStringLiteral("QS 2"));
        EXPECT_EQ(menu.position, QPoint(30, 40));
        EXPECT_EQ(menu.chosen, c.chosen);
        ASSERT_EQ(menu.items.size(), 2);
        EXPECT_EQ(menu.items[1].text, QStringLiteral("Seventh"));
        EXPECT_TRUE(menu.items[1].checked);
        EXPECT_FALSE(menu.items[0].checked);
    }
}

// The outer script must have recorded one menu at the end, not two, since the menu answered by the
// inner script never reaches it.
TEST(PopupMenu, TheNewestScriptChoosesAndTheOlderOneAnswersAgainOnceItEnds) {
    PopupMenuScript outer([](const PopupMenuRecord&) { return 1; });
    {
        PopupMenuScript inner([](const PopupMenuRecord&) { return 7; });
        EXPECT_EQ(TrackPopupMenu(nullptr, QString(), kItems, QPoint()), 7);
        EXPECT_EQ(inner.Menus().size(), 1);
    }
    EXPECT_EQ(TrackPopupMenu(nullptr, QString(), kItems, QPoint()), 1);
    EXPECT_EQ(outer.Menus().size(), 1);
}

TEST(PopupMenu, WithoutAnOperatorNothingIsChosenAndTheMenuIsLogged) {
    // Empties the log first, so the count below covers this menu alone: exactly one line may name
    // its title.
    AppLog::TakeRecentLines();
    EXPECT_EQ(
        TrackPopupMenu(nullptr, QStringLiteral("Measure Profile Quick Select 3"), kItems, QPoint()),
        0);
    EXPECT_EQ(AppLog::TakeRecentLines()
                  .filter(QStringLiteral("\"Measure Profile Quick Select 3\""))
                  .size(),
              1);
}
