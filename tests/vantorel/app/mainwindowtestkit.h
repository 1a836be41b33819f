#pragma once
// The main window's tests: the program runs in-process against the host
// emulator, its UDP server on a free port and its broadcasts to a loopback
// listener; a body acts on the window once start-up has ended, then the
// operator closes it. A logging simulator can take the driver's place.
#include "apptestkit.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "support/kestrane/commandloggingsim.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QDir>
#include <QFile>
#include <QUdpSocket>

namespace apptest {

// The simulator, logging also the calls the window's buttons and menu
// reach; its level compensation can be taken away.
class WindowSim : public CommandLoggingSim {
public:
    WindowSim(TrackerLLCallBack* callback, bool totalStation)
        : CommandLoggingSim(callback, totalStation) {}

    bool levelComp = true;
    bool HasLevelComp() override { return levelComp; }
    bool ToggleLaser(unsigned char on) override {
        return Run(QStringLiteral("ToggleLaser(%1)").arg(on),
                   [&] { return SimLowLevel::ToggleLaser(on); });
    }
    bool PowerSearch(bool flag, int value) override {
        return Run(QStringLiteral("PowerSearch(%1,%2)").arg(flag).arg(value),
                   [&] { return SimLowLevel::PowerSearch(flag, value); });
    }
    bool TogglePowerLock(bool on) override {
        return Run(QStringLiteral("TogglePowerLock(%1)").arg(on),
                   [&] { return SimLowLevel::TogglePowerLock(on); });
    }
    bool ToggleTracking(bool on) override {
        return Run(QStringLiteral("ToggleTracking(%1)").arg(on),
                   [&] { return SimLowLevel::ToggleTracking(on); });
    }
    bool SetLevelCompOn(bool on, bool flag, bool report) override {
        return Run(QStringLiteral("SetLevelCompOn(%1)").arg(on),
                   [&] { return SimLowLevel::SetLevelCompOn(on, flag, report); });
    }
    bool SetStationaryMeasMode(const double& seconds, const bool& flag) override {
        return Run(QStringLiteral("SetStationaryMeasMode(%1)").arg(seconds),
                   [&] { return SimLowLevel::SetStationaryMeasMode(seconds, flag); });
    }
    bool ToggleHoldPositionNoBeamLock(unsigned char on) override {
        return Run(QStringLiteral("ToggleHoldPositionNoBeamLock(%1)").arg(on),
                   [&] { return SimLowLevel::ToggleHoldPositionNoBeamLock(on); });
    }
    bool BubbleLevel() override {
        return Run(QStringLiteral("BubbleLevel()"), [&] { return SimLowLevel::BubbleLevel(); });
    }
    bool ReInitTracker(bool wait) override {
        return Run(QStringLiteral("ReInitTracker(%1)").arg(wait),
                   [&] { return SimLowLevel::ReInitTracker(wait); });
    }
};

struct ProgramOptions {
    int hostCode = 43;
    bool simulate = true;
    bool runWithoutHardware = false;
    bool newStation = false;
    bool newJob = false;
    bool restoreAllDefaults = false;
};

class MainWindowTest : public AppTest {
protected:
    MainWindowTest() { EXPECT_TRUE(listener.bind(QHostAddress::LocalHost, 0)); }

    void RunProgram(const ProgramOptions& options, const std::function<void(CVantorelDlg&)>& body) {
        host = std::make_unique<Host>(options.hostCode);
        DialogScript main(CVantorelDlg::IDD, [&](Dialog& shown) {
            auto& dialog = static_cast<CVantorelDlg&>(shown);
            // A program that never starts is closed all the same: the test fails
            // instead of waiting on an open window.
            if (PumpUntil([&] { return dialog.IsStarted(); })) {
                body(dialog);
            } else {
                ADD_FAILURE() << "the program did not start";
            }
            dialog.CloseAsOperator();
        });
        CVantorelApp app;
        app.udpServerPort = 0;
        app.udpBroadcastPort = listener.localPort();
        app.udpBroadcastAddress = QHostAddress(QHostAddress::LocalHost);
        app.runWithoutHardware = options.runWithoutHardware;
        app.newStation = options.newStation;
        app.newJob = options.newJob;
        app.restoreAllDefaults = options.restoreAllDefaults;
        QStringList arguments{host->Link(), QStringLiteral("--instrument=Tracker")};
        if (options.simulate)
            arguments << QStringLiteral("--simulate") << QStringLiteral("--init");
        EXPECT_EQ(app.Run(arguments), 0);
        EXPECT_EQ(main.Runs(), 1);
    }

    // A settings file for the tracker's name, so the program runs without
    // hardware.
    void MakeSettingsFile(const QString& trackerName) {
        QDir().mkpath(data.Persistence());
        QFile file(data.Persistence() + QStringLiteral("VX_%1_TkrSettings.bin").arg(trackerName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The logging simulator takes the driver's place; the facade's type
    // stays.
    WindowSim& LogDriverCalls(bool totalStation = false) {
        TkrUserBox& box = *VantorelApp::TrackerService();
        TrackerWrapper& wrapper = *box.GetTrackerWrapper();
        WindowSim* sim = nullptr;
        EXPECT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                sim = new WindowSim(callback, totalStation);
                return sim;
            },
            wrapper.GetTrackerType()));
        sim->StartTracker();
        sim->commands.clear();
        return *sim;
    }

    static MeasProfileWrapper& Store() { return *VantorelApp::Link()->GetProfileStore(); }
    static TkrUserBox& Box() { return *VantorelApp::TrackerService(); }
    static VXTracker& Tracker() { return *static_cast<VXTracker*>(VantorelApp::Instrument()); }

    QUdpSocket listener;
    std::unique_ptr<Host> host;
};

} // namespace apptest
