// Every window the operator opens from the program, at the size it opens
// with: each text it holds (labels, buttons, checks, edits, group titles,
// list and grid cells) is drawn whole, neither cut by its control's edge nor
// elided nor hidden behind a scroll bar.
#include "framework/ui/dialogscript.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/checks/dreflectorcenter.h"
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

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>
#include <optional>

using namespace apptest;

namespace {

constexpr int kSimulatorHostCode = 43;
constexpr int kAT500HostCode = 207;

// A window of the program: how the operator opens it, for a window that
// fills in as it works what it shows first, and for a list the window drops
// down how it is dropped down (the list is read instead of the window).
struct ProgramWindow {
    const char* name;
    int idd;
    std::function<void(CVantorelDlg&)> open;
    std::function<bool(Dialog&)> shows = {};
    std::function<QWidget*(Dialog&)> dropDown = {};
};

// How long, on the program's clock, a window may take to fill in.
constexpr quint32 kMostFillingMs = 60000;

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

// The list of the window's combo box, dropped down as a click on it does.
std::function<QWidget*(Dialog&)> DroppedList(int comboId) {
    return [comboId](Dialog& window) -> QWidget* {
        auto* combo = qobject_cast<QComboBox*>(window.GetDlgItem(comboId));
        if (!combo)
            return nullptr;
        combo->showPopup();
        return combo->view()->window();
    };
}

// A scan's progress dialog once it shows all it will: its prompt, the buffer
// bar and the status's lines on the points sent.
bool BufferAndSendsShown(Dialog& progress) {
    auto* bar = qobject_cast<QProgressBar*>(progress.GetDlgItem(DProg::IDC_BUFFER_PROGRESS));
    return bar && bar->isVisible() && !progress.GetDlgItemText(DProg::IDC_PROMPT).isEmpty() &&
           !progress.GetDlgItemText(DProg::IDC_STATUS).isEmpty();
}

class ProgramWindowTextsTest : public MainWindowTest {
protected:
    ProgramWindowTextsTest() { MultiPtNO::ForgetLastSendTime(); }

    // Opens the window as the operator does, reads what it paints at the size
    // it opened with, and closes it.
    void ExpectWholeTexts(CVantorelDlg& main, const ProgramWindow& window) {
        SCOPED_TRACE(window.name);
        // A window that fills in as it works (a scan's points) runs on the
        // program's clock; the host's heartbeat goes on meanwhile.
        std::optional<VirtualClock> clock;
        if (window.shows) {
            clock.emplace(1, Clock::GetTickCount());
            clock->LimitRate(10);
            clock->onTick = [this](quint32 now) {
                if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                    host->sim->SendHeartbeat();
            };
        }
        QStringList cut;
        bool read = false;
        bool filled = true;
        const auto readAndClose = [&](Dialog& shown) {
            if (window.dropDown) {
                QWidget* list = window.dropDown(shown);
                EXPECT_NE(list, nullptr) << "no list dropped down";
                if (list) {
                    cut = CutTexts(*list);
                    list->close();
                }
            } else {
                cut = CutTexts(shown);
            }
            read = true;
            shown.close();
        };
        // Such a window is watched from the event loop, not from a wait begun
        // in its script: the process it shows runs its own loop inside the
        // window's, and a wait begun beneath that loop returns only once the
        // process has ended, which here only closing the window does.
        QTimer watch;
        DialogScript script(window.idd, [&](Dialog& shown) {
            if (!window.shows) {
                readAndClose(shown);
                return;
            }
            const quint32 openedAt = Clock::GetTickCount();
            QObject::connect(&watch, &QTimer::timeout, &shown, [&, openedAt, target = &shown] {
                filled = window.shows(*target);
                if (!filled && Clock::GetTickCount() - openedAt < kMostFillingMs)
                    return;
                watch.stop();
                readAndClose(*target);
            });
            watch.start(1);
        });
        window.open(main);
        EXPECT_TRUE(PumpUntil([&] { return read; }));
        EXPECT_TRUE(filled) << "the window did not fill in";
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Chooses every command of the main window's menus, as they stand, that
    // is no tick of a setting, and reads each window it opens (and each one
    // that window opens in turn) at the size it opened with, caption too.
    // A progress window is left to its process. Returns the captions read.
    QStringList WalkTheMenus(CVantorelDlg& main) {
        QList<QAction*> commands;
        const std::function<void(QMenu*)> collect = [&](QMenu* menu) {
            for (QAction* item : menu->actions()) {
                if (item->menu())
                    collect(item->menu());
                else if (!item->isSeparator() && !item->isCheckable() && item->isVisible() &&
                         item->data().toInt() != 0)
                    commands.append(item);
            }
        };
        for (QAction* top : main.GetMenuBar()->actions())
            collect(top->menu());
        EXPECT_FALSE(commands.isEmpty());
        QStringList captions;
        QString command;
        DialogScript every(DialogScript::kAnyDialog, [&](Dialog& shown) {
            if (shown.GetDialogId() == DProg::IDD)
                return;
            const QString caption = shown.windowTitle();
            captions.append(caption);
            QStringList cut = CutTexts(shown);
            cut += CutCaption(shown);
            EXPECT_TRUE(cut.isEmpty())
                << command.toStdString() << ": \"" << caption.toStdString() << "\"\n"
                << cut.join(QLatin1Char('\n')).toStdString();
            shown.close();
        });
        for (QAction* item : commands) {
            command = item->text();
            SCOPED_TRACE(command.toStdString());
            item->trigger();
            // A modeless window's script runs once its posted events are delivered.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return captions;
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
            {"profile editor's acquisitions",
             DMeasEntities::IDD,
             Command(CVantorelDlg::ID_TB_VIEW_PROFILE),
             {},
             DroppedList(DMeasEntities::IDC_ACQUISITION_COMBO)},
            {"profile editor's operations",
             DMeasEntities::IDD,
             Command(CVantorelDlg::ID_TB_VIEW_PROFILE),
             {},
             DroppedList(DMeasEntities::IDC_OPERATION_COMBO)},
            {"VX Point Request", DEntParams::IDD, Command(kVXPointRequest)},
            {"RMS monitor", DRMSMonitor::IDD, [](CVantorelDlg&) { Box().ToggleRMSMonitor(); }},
            {"weather values and deltas", WeatherDeltasDlg::IDD, Command(kWeatherDeltas)},
            {"part temperature", DPartTempMonitor::IDD, Command(kPartTemperature)},
            {"progress of a scan with its buffer", DProg::IDD,
             [](CVantorelDlg& main) {
                 main.RunCommand(CVantorelDlg::ProfileQuickSelectId(kSpatialScanSlot));
                 main.RunCommand(CVantorelDlg::IDC_MEASURE);
             },
             BufferAndSendsShown},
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

TEST_F(ProgramWindowTextsTest, EveryWindowTheSimulatorsMenusOpenShowsItsTextsWhole) {
    RunProgram({.hostCode = kSimulatorHostCode}, [&](CVantorelDlg& main) {
        const QStringList captions = WalkTheMenus(main);
        for (const char* caption : {"System Information", "Closure Check", "Function Keys"})
            EXPECT_TRUE(captions.contains(QString::fromUtf8(caption)))
                << caption << " not among " << captions.join(QStringLiteral(", ")).toStdString();
    });
}

TEST_F(ProgramWindowTextsTest, EveryWindowTheAT500sMenusOpenShowsItsTextsWhole) {
    RunProgram({.hostCode = kAT500HostCode}, [&](CVantorelDlg& main) { WalkTheMenus(main); });
}

// Every button of the Reflector Center Check's bottom row shows something:
// its text, or (the help button) its picture and a tip.
TEST_F(ProgramWindowTextsTest, EveryButtonOfTheReflectorCenterCheckShowsATextOrAPicture) {
    RunProgram({.hostCode = kAT500HostCode}, [&](CVantorelDlg&) {
        DialogScript check(DReflectorCenter::IDD, [](Dialog& shown) {
            for (const int id : {DReflectorCenter::IDC_START, DReflectorCenter::IDC_SAVE,
                                 DReflectorCenter::IDC_VIEW, DReflectorCenter::IDC_CLEAR,
                                 DReflectorCenter::IDC_HELP}) {
                SCOPED_TRACE(id);
                auto* button = qobject_cast<QAbstractButton*>(shown.GetDlgItem(id));
                ASSERT_NE(button, nullptr);
                const bool picture = !button->icon().isNull() &&
                                     !button->icon().pixmap(button->iconSize()).toImage().isNull();
                EXPECT_TRUE(!button->text().isEmpty() || (picture && !button->toolTip().isEmpty()))
                    << "a blank button";
            }
            EXPECT_FALSE(
                qobject_cast<QAbstractButton*>(shown.GetDlgItem(DReflectorCenter::IDC_HELP))
                    ->icon()
                    .isNull());
            shown.EndDialog(IDCANCEL);
        });
        static_cast<CVantorelApp&>(*VantorelApp::Link()).ReflectorCenterOpCheck();
        EXPECT_EQ(check.Runs(), 1);
    });
}

} // namespace
