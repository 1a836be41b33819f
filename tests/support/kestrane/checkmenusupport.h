#pragma once
// A check menu's button as a test presses it, and what the button leaves
// behind when it starts a Tracker Pilot wizard: the scripted program's
// call, the host's report and the result box. A button without action
// leaves nothing.
#include "framework/ui/dialog.h"
#include "framework/ui/messagebox.h"
#include "support/kestrane/scriptedtrackerpilot.h"

#include <gtest/gtest.h>

// Clicks the button, which carries the caption, and closes the menu.
inline void PressMenuButton(Dialog& menu, int button, const QString& caption) {
    EXPECT_EQ(menu.GetDlgItemText(button), caption);
    EXPECT_TRUE(menu.ClickButton(button));
    menu.ClickButton(IDOK);
}

// Without arguments: no wizard ran.
inline void ExpectWizardRan(const ScriptedTrackerPilot& pilot, const QStringList& reports,
                            const MessageBoxScript& boxes, const QString& arguments,
                            const QString& name) {
    if (arguments.isEmpty()) {
        EXPECT_TRUE(pilot.Calls().isEmpty());
        EXPECT_TRUE(reports.isEmpty());
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        return;
    }
    EXPECT_EQ(pilot.Calls(), QStringList{arguments});
    EXPECT_EQ(reports, QStringList{name + QStringLiteral("|Wizard passed.")});
    ASSERT_EQ(boxes.Boxes().size(), 1) << "the result is shown";
    EXPECT_EQ(boxes.Boxes()[0].caption, name);
}
