#pragma once
// The program in-process against the host emulator on the simulated tracker,
// its UDP server on a free port and its announce to a listener of the test's
// own; a body acts on the main window once start-up has ended, then the
// operator closes it.
#include "apptestkit.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/core/tkruserbox.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QUdpSocket>

namespace apptest {

// The arguments of a start under the host's link with the simulated tracker
// homing at start-up.
inline QStringList SimulatedStart(const Host& host) {
    return {host.Link(), QStringLiteral("--instrument=Tracker"), QStringLiteral("--simulate"),
            QStringLiteral("--init")};
}

class SimulatedProgramTest : public AppTest {
protected:
    void RunProgram(const std::function<void(CVantorelDlg&)>& body) {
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
        EXPECT_TRUE(listener.bind(QHostAddress(QHostAddress::LocalHost), 0));
        app.udpBroadcastPort = listener.localPort();
        app.udpBroadcastAddress = QHostAddress(QHostAddress::LocalHost);
        EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
        EXPECT_EQ(main.Runs(), 1);
    }

    TkrUserBox& Box() { return *VantorelApp::TrackerService(); }
    VXTracker& Tracker() { return *static_cast<VXTracker*>(VantorelApp::Instrument()); }
    MeasProfileWrapper& Store() { return *VantorelApp::Link()->GetProfileStore(); }

    Host host{43};
    QUdpSocket listener;
};

} // namespace apptest
