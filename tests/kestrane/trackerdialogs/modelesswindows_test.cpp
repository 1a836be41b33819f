// Every modeless window the program opens, worked with mouse and close box
// while the main dialog's modal loop runs.
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/dmodelesstester.h"
#include "kestrane/core/dparttempmonitor.h"
#include "kestrane/core/drmsmonitor.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/simulator/simulated4buttonremote.h"
#include "kestrane/model/dentparams.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/trackerdialogs/dliveorientation.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavlmf_9x0.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_singlebattery.h"
#include "statusdriver.h"
#include "support/kestrane/parameterwindows.h"
#include "support/modelesswindowcheck.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// What a row's window needs from the program.
struct Program {
    // Declared first because the simulator below keeps a pointer to it. Members are destroyed in
    // reverse order, so the callback is still there while the simulator goes.
    RecordingCallBack callback;
    StatusSim sim{&callback};
    ModelessDialogTracker tracker;
    // Used only by the RMS monitor row, which opens its window through the wrapper and not by
    // building it.
    std::unique_ptr<TrackerWrapper> wrapper = std::make_unique<TrackerWrapper>();
    MSinglePt entity;
};

using Row = ModelessWindowRow<Program>;
using Case = ModelessWindowCase<Program>;

class ModelessWindows : public ::testing::TestWithParam<Case> {};

// Each case builds its own Program, so no window, tracker or entity is shared between rows or
// between ways of closing.
TEST_P(ModelessWindows, TakeTheOperatorsClickAndCloseWhileTheMainDialogRuns) {
    const Case& c = GetParam();
    Program program;
    // The window is opened from a lambda, which lets the helper choose the moment: the main
    // dialog's loop has to be running first.
    WorkModelessWindowUnderTheMainDialog([&] { return c.row.open(program); }, c.clickId, c.way);
}

// A status window's only button is its Close (Cancel) button.
const Row kWindows[] = {
    {"Lmf9x0Status",
     [](Program& p) -> Dialog* {
         (new TkrStatusDlg_RuvavLMF_9x0(&p.sim, p.tracker))->Open();
         // The window is fetched back through the tracker it was given, so the row also depends on
         // the window having registered itself there.
         return p.tracker.GetDlg();
     },
     0, true},
    {"AT500Status",
     [](Program& p) -> Dialog* {
         (new TkrStatusDlg_SingleBattery(QStringLiteral("Ruvav AT500 Status"), &p.sim, p.tracker))
             ->Open();
         return p.tracker.GetDlg();
     },
     0, true},
    {"LevelMonitor",
     [](Program& p) -> Dialog* { return DLevelMonitor::OpenModeless(&p.sim, 2, false); },
     DLevelMonitor::IDC_ALARM, false},
    {"PartTemperatureMonitor",
     [](Program& p) -> Dialog* { return DPartTempMonitor::OpenModeless(&p.sim, false); },
     DPartTempMonitor::IDC_ALARM, false},
    {"LiveOrientation",
     [](Program& p) -> Dialog* {
         // This row returns the pointer it created, so unlike the status windows it does not
         // depend on the tracker to find the window.
         auto* watch = new DLiveOrientation(&p.sim, p.tracker, QString());
         watch->ShowModeless();
         return watch;
     },
     DLiveOrientation::IDC_ORIENTATION_ONLY, false},
    {"RMSMonitor",
     [](Program& p) -> Dialog* {
         p.wrapper->PopRMSMonitor();
         // PopRMSMonitor is called for its effect alone, so the window has to be looked up by its
         // type among those on show.
         return ShownWindow<DRMSMonitor>();
     },
     DRMSMonitor::IDC_DONT_USE, false},
    {"ModelessWait",
     [](Program& p) -> Dialog* {
         // The shared flag is handed over as a temporary, so this row keeps no copy and cannot
         // watch it change. Only the click and the closing are tested here.
         auto* window = new DModelessTester(p.tracker, nullptr, std::make_shared<bool>(true),
                                            QStringLiteral("SVI Measurement"),
                                            QStringLiteral("Measuring Batch of Vectors..."));
         window->Open();
         return window;
     },
     DModelessTester::IDC_STOP_VX_MEASUREMENT, false, true},
    {"EntityParameters",
     [](Program& p) -> Dialog* {
         p.entity.EditParams();
         const QList<DEntParams*> windows = ParameterWindowsOf(p.entity);
         // Exactly one parameter window must belong to the entity. With none or several the row
         // returns null, so the helper is never handed an arbitrary one.
         return windows.size() == 1 ? windows.first() : nullptr;
     },
     DEntParams::IDC_SAVE, false},
    {"SimulatedRemote",
     [](Program& p) -> Dialog* {
         p.sim.ShowSimulated4ButtonRemote();
         // The remote registers with the simulator's own tracker, not with the one in Program that
         // the status rows use.
         return p.sim.remoteTracker.GetDlg();
     },
     Simulated4ButtonRemote::IDC_BUTTON_A, false},
};

// EveryWayToClose expands the table, pairing a row with a way of closing, so a new window needs
// only a new row above to be tested.
INSTANTIATE_TEST_SUITE_P(Windows, ModelessWindows, ::testing::ValuesIn(EveryWayToClose(kWindows)),
                         ModelessWindowCaseName<Program>);

} // namespace
