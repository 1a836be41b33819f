/*
 * Runs several check types with no usable tracker behind them and looks at what they answer, log
 * and show. Tables of cases hold type-erased calls, so that unrelated check classes go through the
 * same loop. Both tests expect false and no message box; they differ in the log, which stays empty
 * for the checks without a dialog and names the absent tracker service for those with one. Recent
 * log lines and the message box script are renewed in each round, so a case sees only its own
 * output.
 */
#include "kestrane/checks/admcheck_cal.h"
#include "kestrane/checks/ballbar.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "kestrane/checks/opcheck.h"
#include "kestrane/checks/reflectorcenter.h"
#include "kestrane/checks/twoface.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/ubprocessor.h"
#include "support/kestrane/opchecksupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

struct RunCase {
    const char* name;
    std::function<bool(TrackerWrapper*, UBProcessor*)> run;
    // What the run logs; empty when it has nothing to say.
    const char* logged;
};

// The call goes through an OpCheck reference because a derived class that declares its own
// RunCheck, as the four-argument one used below, hides the one-argument form from a call on the
// derived type.
template <class T> std::function<bool(TrackerWrapper*, UBProcessor*)> RunOne() {
    return [](TrackerWrapper* wrapper, UBProcessor* processor) {
        T check(wrapper);
        OpCheck& base = check;
        return base.RunCheck(processor);
    };
}

template <class T> std::function<bool(TrackerWrapper*, UBProcessor*)> RunWithReflectors() {
    return [](TrackerWrapper* wrapper, UBProcessor* processor) {
        T check(wrapper);
        Reflector initial;
        initial.name = "SMR";
        Reflector result;
        // Both outputs start with a marker text, so a run that ends early but still clears or
        // fills them is caught.
        result.name = "untouched";
        QStringList report{"untouched"};
        const bool ran = check.RunCheck(processor, initial, result, report);
        EXPECT_EQ(result.name, "untouched");
        EXPECT_EQ(report, QStringList{"untouched"});
        return ran;
    };
}

TEST(CheckRuns, EachRunWithoutADialogAnswersFalseQuietly) {
    const QList<RunCase> cases = {
        {"OpCheck", RunOne<OpCheck>(), ""},
        {"BallBar", RunOne<BallBar>(), ""},
        {"ADMcheck_cal single", RunOne<ADMcheck_cal>(), ""},
        {"IFMcheck_cal single", RunOne<IFMcheck_cal>(), ""},
    };
    CheckWrapper tracker;
    UBProcessor processor(false, false, 0.0);
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript boxes;
        // The answer is dropped: this call only empties the list before the run.
        AppLog::TakeRecentLines();
        EXPECT_FALSE(c.run(&tracker.wrapper, &processor));
        EXPECT_TRUE(AppLog::TakeRecentLines().isEmpty());
        EXPECT_TRUE(boxes.Boxes().isEmpty());
    }
}

TEST(CheckRuns, ADialogCheckWithoutATrackerServiceDoesNotRunAndSaysWhy) {
    const QList<RunCase> cases = {
        {"TwoFace", RunOne<TwoFace>(), "Two-face check: no tracker service"},
        {"ReflectorCenter", RunOne<ReflectorCenter>(),
         "Reflector-centre check: no tracker service"},
        {"IFMcheck_cal", RunWithReflectors<IFMcheck_cal>(), "IFM check: no tracker service"},
    };
    UBProcessor processor(false, false, 0.0);
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript boxes;
        AppLog::TakeRecentLines();
        EXPECT_FALSE(c.run(nullptr, &processor));
        const QString logged = AppLog::TakeRecentLines().join('\n');
        EXPECT_TRUE(logged.contains(QString::fromLatin1(c.logged))) << logged.toStdString();
        EXPECT_TRUE(boxes.Boxes().isEmpty());
    }
}

} // namespace
