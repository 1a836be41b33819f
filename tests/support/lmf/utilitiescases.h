#pragma once
// The LMF families' utilities menus share their buttons: the log file, which
// closes the menu, and the shut-down, which closes it and ends the program
// whatever the tracker answered. One table for every family's test, each
// row pressing one button of the menu its driver opens on the simulated
// tracker.
#include "framework/settings.h"
#include "framework/ui/quitmessage.h"
#include "support/kestrane/utilitiesmenu.h"
#include "vendor/lmf/simtracker.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <string>

struct LmfUtilitiesCase {
    const char* name;
    bool logFile; // else the shut-down
    bool connected;
    QStringList trackerCalls;
    bool quits;
};

inline const LmfUtilitiesCase kLmfUtilitiesCases[] = {
    {"LogFile", true, true, {"LmfTracker.GenerateLogFile"}, false},
    {"ShutDown", false, true, {"LmfTracker.ShutDown"}, true},
    {"ShutDownUnconnected", false, false, {}, true},
};

inline std::string LmfUtilitiesCaseName(const ::testing::TestParamInfo<LmfUtilitiesCase>& info) {
    return info.param.name;
}

// The row's button of a menu with these button ids.
inline int LmfUtilitiesButton(const LmfUtilitiesCase& c, int logFileButton, int shutDownButton) {
    return c.logFile ? logFileButton : shutDownButton;
}

// Before the press: a log file in a folder that is not here, so nothing is
// opened on the desktop, and an empty record of the tracker's calls.
inline void PrepareLmfUtilities(lmf::SimTracker& sim) {
    sim.SetLogFilePath(QStringLiteral("/no/such/folder/tracker.lmflog"));
    sim.ClearLog();
}

// The menu showed its caption and keeps its placement under the key.
inline void ExpectLmfUtilitiesPress(const MenuPress& press, const char* caption,
                                    const char* placementKey, const LmfUtilitiesCase& c,
                                    const lmf::SimTracker& sim) {
    ASSERT_EQ(press.runs, 1);
    EXPECT_EQ(press.caption, QString::fromLatin1(caption));
    EXPECT_TRUE(AppSettings::GetValue("windows", placementKey).isValid());
    EXPECT_TRUE(press.clicked);
    EXPECT_FALSE(press.stayedOpen);
    QStringList trackerCalls;
    for (const QString& call : sim.Log()) {
        if (call == QStringLiteral("LmfTracker.GenerateLogFile") ||
            call == QStringLiteral("LmfTracker.ShutDown"))
            trackerCalls.append(call);
    }
    EXPECT_EQ(trackerCalls, c.trackerCalls);
    EXPECT_EQ(QuitMessagePosted(), c.quits);
    EXPECT_EQ(QuitMessageExitCode(), 0);
}
