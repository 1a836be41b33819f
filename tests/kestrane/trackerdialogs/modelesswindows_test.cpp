// Every modeless window the program opens, worked with mouse and close box
// while the main dialog's modal loop runs.
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/dmodelesstester.h"
#include "kestrane/core/dparttempmonitor.h"
#include "kestrane/core/drmsmonitor.h"
#include "kestrane/core/trackerwrapper.h"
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
    RecordingCallBack callback;
    StatusSim sim{&callback};
    ModelessDialogTracker tracker;
    std::unique_ptr<TrackerWrapper> wrapper = std::make_unique<TrackerWrapper>();
    MSinglePt entity;
};

struct WindowCase {
    const char* name;
    std::function<Dialog*(Program&)> open;
    int clickId;
};

class ModelessWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ModelessWindows, TakeTheOperatorsClickAndCloseBoxWhileTheMainDialogRuns) {
    const WindowCase& c = GetParam();
    Program program;
    WorkModelessWindowUnderTheMainDialog([&] { return c.open(program); }, c.clickId);
}

const WindowCase kWindows[] = {
    {"Lmf9x0Status",
     [](Program& p) -> Dialog* {
         (new TkrStatusDlg_RuvavLMF_9x0(&p.sim, p.tracker))->Open();
         return p.tracker.GetDlg();
     },
     IDCANCEL},
    {"AT500Status",
     [](Program& p) -> Dialog* {
         (new TkrStatusDlg_SingleBattery(QStringLiteral("Ruvav AT500 Status"), &p.sim, p.tracker))
             ->Open();
         return p.tracker.GetDlg();
     },
     IDCANCEL},
    {"LevelMonitor",
     [](Program& p) -> Dialog* { return DLevelMonitor::OpenModeless(&p.sim, 2, false); },
     DLevelMonitor::IDC_ALARM},
    {"PartTemperatureMonitor",
     [](Program& p) -> Dialog* { return DPartTempMonitor::OpenModeless(&p.sim, false); },
     DPartTempMonitor::IDC_ALARM},
    {"LiveOrientation",
     [](Program& p) -> Dialog* {
         auto* watch = new DLiveOrientation(&p.sim, p.tracker, QString());
         watch->ShowModeless();
         return watch;
     },
     DLiveOrientation::IDC_ORIENTATION_ONLY},
    {"RMSMonitor",
     [](Program& p) -> Dialog* {
         p.wrapper->PopRMSMonitor();
         return ShownWindow<DRMSMonitor>();
     },
     DRMSMonitor::IDC_DONT_USE},
    {"ModelessWait",
     [](Program& p) -> Dialog* {
         auto* window = new DModelessTester(p.tracker, nullptr, std::make_shared<bool>(true),
                                            QStringLiteral("SVI Measurement"),
                                            QStringLiteral("Measuring Batch of Vectors..."));
         window->Open();
         return window;
     },
     DModelessTester::IDC_STOP_VX_MEASUREMENT},
    {"EntityParameters",
     [](Program& p) -> Dialog* {
         p.entity.EditParams();
         const QList<DEntParams*> windows = ParameterWindowsOf(p.entity);
         return windows.size() == 1 ? windows.first() : nullptr;
     },
     DEntParams::IDC_SAVE},
};

INSTANTIATE_TEST_SUITE_P(Windows, ModelessWindows, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
