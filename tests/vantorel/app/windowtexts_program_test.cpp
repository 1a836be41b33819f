// Every window the operator opens from the program, at the size it opens
// with: each text it holds (labels, buttons, checks, edits, group titles,
// list and grid cells) is drawn whole, neither cut by its control's edge nor
// elided nor hidden behind a scroll bar.
#include "framework/ui/dialogscript.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/dparttempmonitor.h"
#include "kestrane/core/drmsmonitor.h"
#include "kestrane/core/weatherdeltasdlg.h"
#include "kestrane/drivers/at500/tkrutilities_ruvavat500.h"
#include "kestrane/model/dentparams.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/multiptno.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavlmf_9x0.h"
#include "mainwindowtestkit.h"
#include "support/paintedtexts.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "vantorel/profiles/dmeasentities.h"
#include "vantorel/profiles/dmeasprofiles.h"
#include "vantorel/profiles/dreflectorsandtargets.h"

#include <QPointer>
#include <QProgressBar>

using namespace apptest;

namespace {

constexpr int kSimulatorHostCode = 43;
constexpr int kAT500HostCode = 207;

// A window of the program: how the operator opens it and, for a window that
// fills in as it works, what it shows first.
struct ProgramWindow {
    const char* name;
    int idd;
    std::function<void(CVantorelDlg&)> open;
    std::function<bool(Dialog&)> shows = {};
};

// The menu's and tool bar's commands.
constexpr int kVXPointRequest = 32815;
constexpr int kWeatherDeltas = 32807;
constexpr int kMonitorLevel = 32816;
constexpr int kPartTemperature = 32834;
constexpr int kUtilities = 32810;
constexpr int kStatus = 32786;
// The default profiles' quick select 3: a spatial scan that runs until stopped.
constexpr int kSpatialScanSlot = 3;

std::function<void(CVantorelDlg&)> Command(int id) {
    return [id](CVantorelDlg& main) { main.RunCommand(id); };
}

bool BufferShown(Dialog& progress) {
    auto* bar = qobject_cast<QProgressBar*>(progress.GetDlgItem(DProg::IDC_BUFFER_PROGRESS));
    return bar && bar->isVisible() && !progress.GetDlgItemText(DProg::IDC_PROMPT).isEmpty();
}

class ProgramWindowTextsTest : public MainWindowTest {
protected:
    ProgramWindowTextsTest() { MultiPtNO::ForgetLastSendTime(); }

    // Opens the window as the operator does, reads what it paints at the size
    // it opened with, and closes it.
    void ExpectWholeTexts(CVantorelDlg& main, const ProgramWindow& window) {
        SCOPED_TRACE(window.name);
        QStringList cut;
        bool ran = false;
        DialogScript script(window.idd, [&](Dialog& shown) {
            if (window.shows) {
                // The scan's points arrive on the program's clock; the host's
                // heartbeat goes on meanwhile.
                VirtualClock clock(1, Clock::GetTickCount());
                clock.LimitRate(10);
                clock.onTick = [this](quint32 now) {
                    if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                        host->sim->SendHeartbeat();
                };
                EXPECT_TRUE(PumpUntil([&] { return window.shows(shown); }, 60.0));
            }
            cut = CutTexts(shown);
            ran = true;
            shown.close();
        });
        window.open(main);
        EXPECT_TRUE(PumpUntil([&] { return ran; }));
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ProgramWindowTextsTest, TheSimulatorsWindowsShowEveryTextWhole) {
    RunProgram({.hostCode = kSimulatorHostCode}, [&](CVantorelDlg& main) {
        {
            SCOPED_TRACE("main window");
            const QStringList cut = CutTexts(main);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        }
        const ProgramWindow windows[] = {
            {"reflectors and targets", DReflectorsAndTargets_TwoRefGrids::IDD,
             Command(CVantorelDlg::ID_TB_TARGETS)},
            {"profiles manager", DMeasProfiles::IDD, Command(CVantorelDlg::ID_TB_MANAGE_PROFILES)},
            {"profile editor", DMeasEntities::IDD, Command(CVantorelDlg::ID_TB_VIEW_PROFILE)},
            {"VX Point Request", DEntParams::IDD, Command(kVXPointRequest)},
            {"RMS monitor", DRMSMonitor::IDD, [](CVantorelDlg&) { Box().ToggleRMSMonitor(); }},
            {"weather values and deltas", WeatherDeltasDlg::IDD, Command(kWeatherDeltas)},
            {"part temperature", DPartTempMonitor::IDD, Command(kPartTemperature)},
            {"progress of a scan with its buffer", DProg::IDD,
             [](CVantorelDlg& main) {
                 main.RunCommand(CVantorelDlg::ProfileQuickSelectId(kSpatialScanSlot));
                 main.RunCommand(CVantorelDlg::IDC_MEASURE);
             },
             BufferShown},
        };
        for (const ProgramWindow& window : windows)
            ExpectWholeTexts(main, window);
    });
}

TEST_F(ProgramWindowTextsTest, TheAT500sWindowsShowEveryTextWhole) {
    RunProgram({.hostCode = kAT500HostCode}, [&](CVantorelDlg& main) {
        // A level not measured yet: the program asks to measure it first.
        MessageBoxScript measureFirst({IDYES});
        const ProgramWindow windows[] = {
            {"level monitor", DLevelMonitor::IDD, Command(kMonitorLevel)},
            {"status", TkrStatusDlg_RuvavLMF_9x0::IDD, Command(kStatus)},
            {"utilities", TkrUtilities_RuvavAT500::IDD, Command(kUtilities)},
        };
        for (const ProgramWindow& window : windows)
            ExpectWholeTexts(main, window);
    });
}

} // namespace
