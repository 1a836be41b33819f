// The host's toolbar, driven from the host emulator while the program runs
// in-process on a simulator that logs the driver commands: each action code
// and what reaches the tracker, the status and attribute packets, the
// profile and quick-select settings, toolbar mode, the capability flags by
// tracker type, the overview-camera scan and the scanner's clouds.
#include "framework/log.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "simulatedprogramkit.h"
#include "support/kestrane/commandloggingsim.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/dreflectorsandtargets.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QUdpSocket>
#include <cmath>
#include <limits>

using namespace apptest;

namespace {

// The simulator, locked on a reflector, logging every command the toolbar
// can give.
class ToolbarSim : public CommandLoggingSim {
public:
    // Starts in the state of a tracker that measures: started, on a reflector, with a valid
    // distance and tracking on. Tests that need another state change simStatus after UseSim, as
    // the search test does when it clears validDistance.
    ToolbarSim(TrackerLLCallBack* callback, bool totalStation)
        : CommandLoggingSim(callback, totalStation) {
        ReloadMfcrReflectorsAndProbes(false);
        simStatus->started = true;
        simStatus->onRetro = true;
        simStatus->validDistance = true;
        simStatus->tracking = true;
    }

    // The logged text is what the tests compare, so its spelling matters: a bool or an unsigned
    // char prints as 0 or 1, and ToggleMotors(0) is the exact string the action table expects. The
    // step itself changes no simulator state.
    bool ToggleMotors(unsigned char on) override {
        return Run(QStringLiteral("ToggleMotors(%1)").arg(int(on)), [] { return true; });
    }
    bool ToggleLaser(unsigned char on) override {
        return Run(QStringLiteral("ToggleLaser(%1)").arg(int(on)), [] { return true; });
    }
    bool TogglePowerLock(bool on) override {
        return Run(QStringLiteral("TogglePowerLock(%1)").arg(on), [] { return true; });
    }
    bool ToggleTracking(bool on) override {
        // The new state is kept, because IsTrackingOn answers from it. That is what lets the
        // action table send 230 twice and expect a command for the first one only.
        return Run(QStringLiteral("ToggleTracking(%1)").arg(on), [&] {
            simStatus->tracking = on;
            return true;
        });
    }
    bool IsTrackingOn() override { return simStatus->tracking; }
    bool PowerSearch(bool flag, int value) override {
        return Run(QStringLiteral("PowerSearch(%1,%2)").arg(flag).arg(value), [] { return true; });
    }
    bool SetAnglesOnly(bool on) override {
        return Run(QStringLiteral("SetAnglesOnly(%1)").arg(on), [] { return true; });
    }
    bool SetStationaryMeasMode(const double& seconds, const bool& flag) override {
        // Both arguments are remembered so that GetStationaryMeasMode can hand them back after the
        // toolbar has set them.
        return Run(QStringLiteral("SetStationaryMeasMode(%1,%2)").arg(seconds).arg(flag), [&] {
            stationarySeconds = seconds;
            stationaryFlag = flag;
            return true;
        });
    }
    // Answers without Run, so reading the mode leaves no entry in the log and the exact
    // comparisons of commands see the setting call alone.
    bool GetStationaryMeasMode(double& seconds, bool& flag) override {
        seconds = stationarySeconds;
        flag = stationaryFlag;
        return true;
    }
    bool SetLevelCompAndReInitIfNeeded(bool on) override {
        return Run(QStringLiteral("SetLevelCompAndReInitIfNeeded(%1)").arg(on),
                   [] { return true; });
    }
    bool ReInitTracker(bool wait) override {
        return Run(QStringLiteral("ReInitTracker(%1)").arg(wait), [] { return true; });
    }
    bool Stop(int endState) override {
        // Unlike the plain toggles, this one passes on to the base class inside the logged step,
        // so the simulator's own stop still takes place.
        return Run(QStringLiteral("Stop(%1)").arg(endState),
                   [&] { return CommandLoggingSim::Stop(endState); });
    }
    bool PopCameraView() override {
        return Run(QStringLiteral("PopCameraView()"), [] { return true; });
    }
    bool PopDriveADMUI() override {
        return Run(QStringLiteral("PopDriveADMUI()"), [] { return true; });
    }
    void PopTrackerSpecificSettingsDlg() override {
        Run(QStringLiteral("PopTrackerSpecificSettingsDlg()"), [] { return true; });
    }
    bool MeasureCameraScan() override {
        return Run(QStringLiteral("MeasureCameraScan()"), [] { return true; });
    }
    TkrSystemInfo& GetTkrSystemInfo() override {
        // The base class hands out a reference, and its camera field is overwritten at each call.
        // A test can therefore set overviewCamera at any time after the simulator is made.
        TkrSystemInfo& info = CommandLoggingSim::GetTkrSystemInfo();
        info.overviewCamera = overviewCamera;
        return info;
    }

    // The measurement impediments, one a line; none when empty.
    QString impediments;
    bool GetMeasurementImpedimentList(QString& list) override {
        // The list is filled in either case, and the result says whether it holds anything: an
        // empty text gives false.
        list = impediments;
        return !impediments.isEmpty();
    }

    bool overviewCamera = false;
    double stationarySeconds = 0.0;
    bool stationaryFlag = false;
};

// A text as a value of a script line.
QString Quoted(const QString& text) {
    // A one-element array is written as compact JSON and its two brackets are cut off: Bracket 7
    // becomes ["Bracket 7"] and then "Bracket 7" with its quotes. JSON escaping covers quotes and
    // backslashes in a name, so the script line still parses as one value.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Drives the program as the host would: a test sends script lines through host.sim and reads the
// instrument's packets back as JSON, by class name. Usual order in a test: UseSim, then
// EnterToolbarMode, then a count of the packets sent so far, the action, and a look at what came
// after that count.
class ToolbarTest : public SimulatedProgramTest {
protected:
    // The tracker type the facade holds, with the logging simulator as its
    // driver.
    ToolbarSim* UseSim(int type) {
        // The type is set before the driver is replaced, since the replacement below is made for
        // the type the wrapper then reports.
        if (type != Box().GetTrackerType())
            Box().SetTrackerType(type);
        TrackerWrapper* wrapper = Box().GetTrackerWrapper();
        ToolbarSim* made = nullptr;
        // The simulator has to agree with the type's traits, because the flags and some settings
        // differ for total stations.
        const bool totalStation = TrackerTraits(type).totalStation;
        // The wrapper supplies the callback, so the simulator can be built only inside this
        // function. The pointer is kept aside for the test to set and read; the test never deletes
        // it.
        EXPECT_TRUE(wrapper->ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                made = new ToolbarSim(callback, totalStation);
                return made;
            },
            wrapper->GetTrackerType()));
        // Replacing the driver must leave the type alone, and a type that the facade did not take
        // shows up here.
        EXPECT_EQ(Box().GetTrackerType(), type);
        return made;
    }

    // Counts the notices that say busy=false, which mark the end of a handler. Act compares two
    // such counts, so the absolute number has no meaning of its own.
    int Finished() const {
        int count = 0;
        for (const QJsonObject& busy : host.Sent(QStringLiteral("VXIPInterfaceBusy")))
            count += busy.value(QStringLiteral("busy")).toBool() ? 0 : 1;
        return count;
    }
    // Sends the host's packet and lets its handler run to its end.
    void Act(const QString& line) {
        // Counted before sending, or a handler that finishes quickly would already be in the count
        // and the wait would never end well.
        const int before = Finished();
        QString error;
        // An ASSERT in a helper leaves the helper only. The test that called Act goes on after a
        // failure here, with the failure recorded.
        ASSERT_TRUE(host.sim->Send(line, &error)) << error.toStdString();
        ASSERT_TRUE(PumpUntil([&] { return Finished() > before; })) << line.toStdString();
    }
    // Sends the packet and waits until the instrument sent the class; the
    // last one sent. A toolbar action is waited for to its end, so a packet
    // it sends twice never arrives late into the next question.
    QJsonObject Await(const QString& line, const QString& className) {
        // The class may have been sent earlier in the test, so a new packet is recognised by the
        // count growing and not by the list being filled.
        const qsizetype before = host.Sent(className).size();
        if (line.startsWith(QStringLiteral("VXIRCActionTracker"))) {
            Act(line);
        } else {
            QString error;
            EXPECT_TRUE(host.sim->Send(line, &error)) << error.toStdString();
            // The result of the wait is not looked at here; a timeout is caught by the count check
            // below.
            PumpUntil([&] { return host.Sent(className).size() > before; });
        }
        const QList<QJsonObject> sent = host.Sent(className);
        EXPECT_GT(sent.size(), before) << line.toStdString();
        // Without any packet of the class the result is an empty object, whose fields read as 0,
        // false or an empty text. The failed check above then explains the odd values in the
        // caller.
        return sent.isEmpty() ? QJsonObject() : sent.last();
    }
    // Takes a count made earlier as the index of the first new packet: with 4 packets before and 6
    // now, it returns the last two. With no new packet the list is empty.
    QList<QJsonObject> SentSince(const QString& className, qsizetype from) const {
        return host.Sent(className).mid(from);
    }
    void EnterToolbarMode() {
        // The status packet is the sign that the mode has been entered, so a test can take its
        // counts from here on.
        Await(QStringLiteral("VXIPToolbarModeChanged leave=false"),
              QStringLiteral("VXIRCStatusTracker"));
    }

    static QString Action(int code, const QString& more = {}) {
        // The free text is put in last, so a percent sign in a name within it is not taken for a
        // placeholder. Action(202) gives the bare code with a trailing blank.
        return QStringLiteral("VXIRCActionTracker actionCode=%1 %2").arg(code).arg(more);
    }

    // A profile of the store made from a new acquisition and the target and
    // operation of the toolbar's single-point profile.
    MProfile& AddProfile(const QString& name, MAcquisition& acquisition) {
        // The acquisition goes into the store under its name as well as into the profile. The
        // settings tests look at both places, and would have nothing to find in the store without
        // this.
        MeasProfileWrapper& store = Store();
        Store().AddAcquisition(acquisition);
        // The model is one of the profiles the toolbar mode test expects after entry, so callers
        // enter toolbar mode before they call this.
        const int model = store.FindProfile(Tr("Single Pt. To VX"));
        EXPECT_GE(model, 0);
        // A copy of the model, so renaming it and changing its acquisition leave the toolbar's own
        // single-point profile as it is.
        MProfile profile(*store.profiles.GetAt(model));
        profile.name = name;
        profile.SetAc(acquisition);
        // The reference is to the entry inside the store and not to the local copy, so a test sees
        // what later actions do to the profile.
        return *store.profiles.GetAt(store.AddProfile(profile));
    }
};

// Expected by the rows whose action must give the driver no command at all.
const QStringList kNothing;

TEST_F(ToolbarTest, EachActionCodeGivesItsDriverCommandsAndStatus) {
    struct Case {
        int code;
        QString more;
        // The complete list, in order: an extra command fails the row just as a missing one does.
        QStringList commands;
        // The traffic lights of the status packets sent, in order.
        QList<int> lights;
    };
    // The rows run in this order on one simulator, and some depend on those before. Tracking
    // starts on, so the first 230 switches it off and the second finds nothing to do; 231 repeats
    // this the other way. 229 gives no command until 238 has paused tracking, then resumes it
    // once, and the last 229 has nothing left to resume.
    const QList<Case> cases = {
        {204, {}, {"ToggleMotors(0)"}, {-1}},
        {205, {}, {"ToggleMotors(1)"}, {-1}},
        {206, {}, {"PopDriveADMUI()"}, {}},
        {212, {}, {"Stop(1)"}, {}},
        {220, {}, {"SetLevelCompAndReInitIfNeeded(0)"}, {}},
        {221, {}, {"SetLevelCompAndReInitIfNeeded(1)"}, {}},
        {224, {}, {"ReInitTracker(1)"}, {-1}},
        {230, {}, {"ToggleTracking(0)"}, {}},
        {230, {}, kNothing, {}},
        {231, {}, {"ToggleTracking(1)"}, {}},
        {231, {}, kNothing, {}},
        {232, {}, {"ToggleLaser(1)"}, {}},
        {233, {}, {"ToggleLaser(0)"}, {}},
        {235, {}, {"PowerSearch(0,-1)"}, {}},
        {236, {}, {"PowerSearch(0,1)"}, {}},
        {239, {}, {"TogglePowerLock(1)"}, {}},
        {240, {}, {"TogglePowerLock(0)"}, {}},
        {242, {}, {"PopTrackerSpecificSettingsDlg()"}, {}},
        {243, {}, {"SetAnglesOnly(1)"}, {}},
        {244, {}, {"SetAnglesOnly(0)"}, {}},
        {229, {}, kNothing, {}},
        {238, {}, {"ToggleTracking(0)"}, {}},
        {229, {}, {"ToggleTracking(1)"}, {}},
        {229, {}, kNothing, {}},
        {207, {}, kNothing, {}},
        {210, {}, kNothing, {}},
        {211, {}, kNothing, {}},
        {225, {}, kNothing, {}},
        {226, {}, kNothing, {}},
        {227, {}, kNothing, {}},
        {228, {}, kNothing, {}},
        {234, {}, kNothing, {}},
        {237, {}, kNothing, {}},
        {201, {}, kNothing, {}},
        {246, {}, kNothing, {}},
    };
    RunProgram([&](CVantorelDlg&) {
        // Asks for the type the program already has, so only the driver changes.
        ToolbarSim* sim = UseSim(Box().GetTrackerType());
        ASSERT_NE(sim, nullptr);
        EnterToolbarMode();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            // Cleared for each row, so that the comparison sees the commands of one action only,
            // while the tracker's state carries over.
            sim->commands.clear();
            const qsizetype statuses = host.Sent(QStringLiteral("VXIRCStatusTracker")).size();
            // Act returns after the handler has ended, so the commands and packets read below
            // belong to a finished action.
            Act(Action(c.code, c.more));
            EXPECT_EQ(sim->commands, c.commands);
            const QList<QJsonObject> sent =
                SentSince(QStringLiteral("VXIRCStatusTracker"), statuses);
            // Checked before the loop, which indexes the expected lights by the packets sent. An
            // empty list of lights means that the action must send no status.
            ASSERT_EQ(sent.size(), c.lights.size());
            for (qsizetype i = 0; i < sent.size(); ++i) {
                // A light of -1 asks for a packet but leaves its light open.
                if (c.lights[i] >= 0) {
                    EXPECT_EQ(sent[i].value(QStringLiteral("trafficLight")).toInt(), c.lights[i]);
                }
            }
        }
        // The motors flag follows the last toggle; a re-initialised tracker
        // on a reflector with distance shows its distance.
        const QJsonObject last = host.Sent(QStringLiteral("VXIRCStatusTracker")).last();
        // The last row that sends a status is 224, which comes after 205 has switched the motors
        // on, so the flag must read true.
        EXPECT_TRUE(last.value(QStringLiteral("motors")).toBool());
        // 238 set the pause and the 229 after it took it back, so nothing may be left of it at the
        // end of the table.
        EXPECT_FALSE(Tracker().IsTrackingPausedFromToolbar());
    });
}

TEST_F(ToolbarTest, HomeAndSearchReachTheTrackerAndTellTheirStatus) {
    RunProgram([&](CVantorelDlg&) {
        ToolbarSim* sim = UseSim(Box().GetTrackerType());
        EnterToolbarMode();
        qsizetype statuses = host.Sent(QStringLiteral("VXIRCStatusTracker")).size();
        Act(Action(202));
        // Looked up by name, without arguments and among whatever else was logged, since the test
        // asks only that the command reached the tracker.
        EXPECT_TRUE(sim->CommandNames().contains(QStringLiteral("Home")));
        QList<QJsonObject> sent = SentSince(QStringLiteral("VXIRCStatusTracker"), statuses);
        // Exactly one status for the whole action, and it must be marked as changed.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_TRUE(sent[0].value(QStringLiteral("changed")).toBool());

        // A search that finds the reflector never turns the light off (the
        // search's own beam reports may follow the busy light).
        const auto lights = [&](qsizetype from) {
            // Gathers the lights of the packets since the given count, in the order sent. In these
            // lists 5 is the busy light and 0 is the light turned off.
            QList<int> shown;
            for (const QJsonObject& status : SentSince(QStringLiteral("VXIRCStatusTracker"), from))
                shown << status.value(QStringLiteral("trafficLight")).toInt();
            return shown;
        };
        // The log still holds Home and anything logged with it, so it is emptied to let the search
        // stand alone.
        sim->commands.clear();
        statuses = host.Sent(QStringLiteral("VXIRCStatusTracker")).size();
        Act(Action(203));
        EXPECT_TRUE(sim->CommandNames().contains(QStringLiteral("ADMSearchLock")));
        // Statuses of the action before may still arrive first on a busy
        // machine: each search is read from its busy light on.
        QList<int> shown = lights(statuses);
        qsizetype busy = shown.indexOf(5);
        // indexOf gives -1 when the busy light was never shown, and that has to stop the test
        // before the value is used as a position.
        ASSERT_GE(busy, 0);
        // Lights shown before the busy one are cut off: 0, 5, 2 becomes 5, 2 and passes, while 5,
        // 0 would fail.
        EXPECT_FALSE(shown.mid(busy).contains(0));

        // One that does not find it turns the light off after the busy light.
        sim->refused.insert(QStringLiteral("ADMSearchLock"));
        // The distance is taken away too, because a tracker without one is what the light of 0
        // stands for once the search has ended.
        sim->simStatus->validDistance = false;
        statuses = host.Sent(QStringLiteral("VXIRCStatusTracker")).size();
        Act(Action(203));
        shown = lights(statuses);
        busy = shown.indexOf(5);
        ASSERT_GE(busy, 0);
        // Looks behind the busy light, so an off light left over from before the search cannot
        // satisfy the check.
        EXPECT_TRUE(shown.mid(busy + 1).contains(0));
    });
}

TEST_F(ToolbarTest, DiscreteSettingsChooseTheDefaultAcquisitionAndTheStationaryTime) {
    RunProgram([&](CVantorelDlg&) {
        ToolbarSim* sim = UseSim(Box().GetTrackerType());
        EnterToolbarMode();
        MeasProfileWrapper& store = Store();
        // The action finds its acquisition in the store by name. Standard Pt and Fast Pt are added
        // only when missing, so the store does not get a second one of the same name.
        MMeasTimeSinglePt standard;
        standard.name = QStringLiteral("Standard Pt");
        if (store.FindAcquisition(standard.name) < 0)
            store.AddAcquisition(standard);
        // A name that differs from both defaults, so the check on the profile's acquisition shows
        // that the action replaced it.
        MSinglePt discrete;
        discrete.name = QStringLiteral("Toolbar Discrete");
        MProfile& profile = AddProfile(QStringLiteral("Toolbar Pt"), discrete);
        // The counterpart for the discrete settings: the same action must leave a profile with
        // this kind of acquisition alone.
        MStablePt stable;
        stable.name = QStringLiteral("Toolbar Stable");
        AddProfile(QStringLiteral("Toolbar Stable Pt"), stable);

        const qsizetype attributes = host.Sent(QStringLiteral("VXIRCAttributesTracker")).size();
        // The value is the stationary time in seconds, and it also picks the acquisition: 2 gives
        // Standard Pt here, and 0.5 further down gives Fast Pt.
        Act(Action(215, "value=2 actionName=\"Toolbar Pt\" stringValue=\"emScon\""));
        EXPECT_EQ(profile.GetAc()->name, QStringLiteral("Standard Pt"));
        // The log was not cleared before this action, so the equality also says that entering
        // toolbar mode gave none of the logged commands.
        EXPECT_EQ(sim->commands, QStringList{"SetStationaryMeasMode(2,0)"});
        EXPECT_EQ(SentSince(QStringLiteral("VXIRCAttributesTracker"), attributes).size(), 1);

        // -1 switches the stationary mode off; the single-point time then
        // reads -1.
        sim->commands.clear();
        Act(Action(215, "value=-1 actionName=\"Toolbar Pt\" stringValue=\"emScon\""));
        // The second argument turns to 1 when the mode is switched off, while it is 0 for a real
        // time such as 2 or 0.5.
        EXPECT_EQ(sim->commands, QStringList{"SetStationaryMeasMode(-1,1)"});
        EXPECT_EQ(profile.GetAc()->name, QStringLiteral("Standard Pt"));
        // Act has waited for the handler, so the last attributes packet is the one this action
        // caused.
        EXPECT_EQ(host.Sent(QStringLiteral("VXIRCAttributesTracker"))
                      .last()
                      .value(QStringLiteral("singlePointTime"))
                      .toDouble(),
                  -1.0);

        // Samples and rate go into the profile's acquisition and the store's.
        Act(Action(215, "index=7 secondValue=20 actionName=\"Toolbar Pt\" "
                        "stringValue=\"samples and freq\""));
        // In this variant index carries the samples and secondValue the rate. The profile uses
        // Standard Pt by now, so that is the acquisition in which both must be found.
        EXPECT_EQ(profile.GetAc()->samplesPerPt.GetValue(), 7);
        EXPECT_EQ(profile.GetAc()->sampleRate.GetValue(), 20.0);
        // Looked up by name in the store, apart from the profile's own acquisition, so an action
        // that changed only one of the two would fail.
        const MAcquisition* stored =
            store.acquisitions.GetAt(store.FindAcquisition(QStringLiteral("Standard Pt")));
        EXPECT_EQ(stored->samplesPerPt.GetValue(), 7);

        // A total station's choice also sets the chosen acquisition's
        // Front/Back.
        MMeasTimeSinglePt fast;
        // As with the standard one, added only if the store has none.
        fast.name = QStringLiteral("Fast Pt");
        if (store.FindAcquisition(fast.name) < 0)
            store.AddAcquisition(fast);
        sim->commands.clear();
        Act(Action(215, "value=0.5 firstFlag=true actionName=\"Toolbar Pt\" "
                        "stringValue=\"Total Station\""));
        EXPECT_EQ(sim->commands, QStringList{"SetStationaryMeasMode(0.5,0)"});
        // Stops the test if another acquisition was chosen, since the next line reads the
        // Front/Back setting from it as a single point.
        ASSERT_EQ(profile.GetAc()->name, QStringLiteral("Fast Pt"));
        EXPECT_EQ(DynamicDowncast<MSinglePt>(profile.GetAc())->frontBack.GetValue(), 1);

        // The discrete settings on a stable point's profile do nothing.
        sim->commands.clear();
        // The count is taken to show that an ignored action sends no attributes either; waiting
        // for a packet would only run into the timeout.
        const qsizetype before = host.Sent(QStringLiteral("VXIRCAttributesTracker")).size();
        Act(Action(215, "value=2 actionName=\"Toolbar Stable Pt\" stringValue=\"emScon\""));
        EXPECT_TRUE(sim->commands.isEmpty());
        // The profile still has the acquisition it was made with, so the default was not put in
        // its place.
        EXPECT_EQ(store.profiles.GetAt(store.FindProfile(QStringLiteral("Toolbar Stable Pt")))
                      ->GetAc()
                      ->name,
                  QStringLiteral("Toolbar Stable"));
        EXPECT_EQ(host.Sent(QStringLiteral("VXIRCAttributesTracker")).size(), before);

        // Stable settings set the points in every variant.
        Act(Action(216, "index=12 value=9 actionName=\"Toolbar Stable Pt\" "
                        "stringValue=\"other\""));
        // For the stable settings index is the number of points. The stringValue is none of the
        // variants used elsewhere, and the points are set all the same.
        EXPECT_EQ(store.profiles.GetAt(store.FindProfile(QStringLiteral("Toolbar Stable Pt")))
                      ->GetAc()
                      ->points.GetValue(),
                  12);
    });
}

TEST_F(ToolbarTest, ScanAndSphereSettingsChangeTheProfileAndTheStore) {
    RunProgram([&](CVantorelDlg&) {
        UseSim(Box().GetTrackerType());
        EnterToolbarMode();
        MeasProfileWrapper& store = Store();
        MSpatialScan scan;
        scan.name = QStringLiteral("Toolbar Scan");
        MProfile& profile = AddProfile(QStringLiteral("Toolbar Scan Pt"), scan);
        MMakeSphere sphere;
        sphere.name = QStringLiteral("Toolbar Sphere");
        // The sphere goes into the store under its name as well as into the profile, because the
        // tooling ball action is checked in both places.
        store.AddOperation(sphere, false);
        profile.SetOp(sphere);
        // Starts at 5, which neither of the two scan actions gives, so both the endless 0 and the
        // single 1 are seen to be set.
        profile.SetIterations(5);
        // Looks the acquisition up again at each call, so the checks read the store as it stands
        // after the action.
        const auto stored = [&] {
            return store.acquisitions.GetAt(store.FindAcquisition(QStringLiteral("Toolbar Scan")));
        };

        // The second flag loops: endless iterations.
        Act(Action(217, "value=0.5 secondFlag=true actionName=\"Toolbar Scan Pt\""));
        // The same checks run on the profile's acquisition and on the store's, which must agree
        // after the action.
        for (const MAcquisition* acquisition : {profile.GetAc(), stored()}) {
            const auto* spatial = DynamicDowncast<MSpatialScan>(acquisition);
            ASSERT_NE(spatial, nullptr);
            // The host sends the increment in inches and the acquisition holds metres: 0.5 inch is
            // 0.0127 m.
            EXPECT_NEAR(spatial->increment.GetValue(), 0.5 * 0.0254, 1e-12);
            EXPECT_EQ(spatial->startTrigger.GetValue(), 1);
            EXPECT_EQ(spatial->stopTrigger.GetValue(), 2);
        }
        EXPECT_EQ(profile.GetIterations(), 0);
        // Without the flag the triggers go back from 1 and 2 to 0 and 1, and the iterations from
        // endless to one, so the action sets them both ways.
        Act(Action(217, "value=0.25 actionName=\"Toolbar Scan Pt\""));
        EXPECT_EQ(profile.GetAc()->startTrigger.GetValue(), 0);
        EXPECT_EQ(profile.GetAc()->stopTrigger.GetValue(), 1);
        EXPECT_EQ(profile.GetIterations(), 1);

        // The tooling ball: the scan's increment and start, the sphere's
        // locked radius in the profile's operation and the store's.
        Act(Action(218, "value=0.1 secondValue=0.375 firstFlag=true secondFlag=true "
                        "actionName=\"Toolbar Scan Pt\""));
        // 0.1 inch is 0.00254 m. The start trigger was left at 0 by the action before, so the 1
        // below comes from this one.
        EXPECT_NEAR(DynamicDowncast<MSpatialScan>(profile.GetAc())->increment.GetValue(),
                    0.1 * 0.0254, 1e-12);
        EXPECT_EQ(profile.GetAc()->startTrigger.GetValue(), 1);
        const MOperation* operations[] = {
            profile.GetOp(),
            store.operations.GetAt(store.FindOperation(QStringLiteral("Toolbar Sphere")))};
        for (const MOperation* operation : operations) {
            const auto* made = DynamicDowncast<MMakeSphere>(operation);
            // Guards the reads below: the downcast gives null if the operation is not a sphere any
            // more.
            ASSERT_NE(made, nullptr);
            EXPECT_TRUE(made->sphereProfile.GetLockRadius());
            // The radius is read back as the number that was sent, without the conversion the
            // increment goes through.
            EXPECT_NEAR(made->sphereProfile.GetLockRadiusValue(), 0.375, 1e-9);
        }
    });
}

TEST_F(ToolbarTest, TargetQuickSelectsFromTheToolbar) {
    RunProgram([&](CVantorelDlg&) {
        UseSim(Box().GetTrackerType());
        EnterToolbarMode();
        MeasProfileWrapper& store = Store();
        // Two targets are needed, one to give up the slot and one to take it.
        ASSERT_GE(store.targets.GetSize(), 2);
        // Gives the slot an owner first, so that the action has something to take away. An index
        // of 0 means that a target has no slot.
        store.targets.GetAt(0)->SetQSIndex(2);
        const QString second = store.targets.GetAt(1)->name;

        // An existing name takes the slot from the target holding it and
        // becomes active.
        QJsonObject sent =
            Await(Action(208, QStringLiteral("index=2 actionName=%1").arg(Quoted(second))),
                  QStringLiteral("VXIRCAttributesTracker"));
        // A slot belongs to one target at a time: the old holder falls back to 0 while the new one
        // gets 2.
        EXPECT_EQ(store.targets.GetAt(0)->GetQSIndex(), 0);
        EXPECT_EQ(store.targets.GetAt(1)->GetQSIndex(), 2);
        EXPECT_EQ(store.GetActiveTargetName(), second);
        EXPECT_EQ(sent.value(QStringLiteral("activeTargetIndex")).toInt(), 1);

        // "none" frees the slot everywhere.
        Await(Action(208, "index=2 actionName=\"none\""), QStringLiteral("VXIRCAttributesTracker"));
        // Goes through all the targets, since the slot must be free and not just moved to another
        // one.
        for (int i = 0; i < store.targets.GetSize(); ++i)
            EXPECT_NE(store.targets.GetAt(i)->GetQSIndex(), 2);

        // An unknown name opens the Reflectors and Targets dialog: Cancel
        // changes nothing, and the attributes still go out.
        using Dlg = DReflectorsAndTargets_TwoRefGrids;
        // A slot held by the first target shows both outcomes: Cancel must leave it there, and OK
        // with a new target must take it away.
        store.targets.GetAt(0)->SetQSIndex(3);
        {
            // The script has to exist before the action is sent, because the dialog runs inside
            // the handler and the handler ends only when the dialog has closed. The block ends
            // this script before the next one for the same dialog is made.
            DialogScript cancel(Dlg::IDD, [](Dialog& d) { d.ClickButton(IDCANCEL); });
            Await(Action(208, "index=3 actionName=\"No Such Target\""),
                  QStringLiteral("VXIRCAttributesTracker"));
            // Proves that the dialog really came up; without it, an action that did nothing would
            // pass the checks below.
            EXPECT_EQ(cancel.Runs(), 1);
        }
        EXPECT_EQ(store.targets.GetAt(0)->GetQSIndex(), 3);
        // The active target is still the one chosen in the first step.
        EXPECT_EQ(store.GetActiveTargetName(), second);

        // OK with a target added: the new target takes the slot and becomes
        // active.
        const int count = store.targets.GetSize();
        // Presses the dialog's copy button on a focused row and then OK, which leaves the store
        // with one target more.
        DialogScript add(Dlg::IDD, [](Dialog& d) {
            // The script is registered for this dialog's identifier, so the general Dialog it
            // receives is of this type.
            auto& dialog = static_cast<Dlg&>(d);
            dialog.TargetGrid().SetFocusCell(2, 1);
            d.ClickButton(Dlg::IDC_COPY_TARGET);
            d.ClickButton(IDOK);
        });
        // This text is not the name of a target either, so it leads to the same dialog as the
        // unknown name above.
        Await(Action(208, "index=3 actionName=\"define new target\""),
              QStringLiteral("VXIRCAttributesTracker"));
        EXPECT_EQ(add.Runs(), 1);
        // The new target is appended, so its index is the old count. The checks below depend on
        // that and are skipped if the number is wrong.
        ASSERT_EQ(store.targets.GetSize(), count + 1);
        EXPECT_EQ(store.targets.GetAt(count)->GetQSIndex(), 3);
        EXPECT_EQ(store.targets.GetAt(0)->GetQSIndex(), 0);
        EXPECT_EQ(store.GetActiveTargetName(), store.targets.GetAt(count)->name);
    });
}

TEST_F(ToolbarTest, ProfileQuickSelectsFromTheToolbar) {
    RunProgram([&](CVantorelDlg&) {
        UseSim(Box().GetTrackerType());
        EnterToolbarMode();
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.profiles.GetSize(), 2);
        // Picks a profile that is not current, so becoming current is a visible change: with 0
        // current it is 1, otherwise 0. The other of the first two profiles holds the slot at the
        // start.
        const int chosen = store.currentProfileIndex == 0 ? 1 : 0;
        const int other = 1 - chosen;
        store.profiles.GetAt(other)->SetToolbarQSIndex(4);
        const QString name = store.profiles.GetAt(chosen)->name;

        // An unknown name other than "None" does nothing at all.
        const qsizetype before = host.Sent(QStringLiteral("VXIRCAttributesTracker")).size();
        // Sent with Act, as no attributes packet is to be waited for. Its return after the
        // handler's end makes the unchanged count below meaningful.
        Act(Action(219, "index=4 actionName=\"No Such Profile\""));
        EXPECT_EQ(store.profiles.GetAt(other)->GetToolbarQSIndex(), 4);
        EXPECT_EQ(host.Sent(QStringLiteral("VXIRCAttributesTracker")).size(), before);

        Await(Action(219, QStringLiteral("index=4 actionName=%1").arg(Quoted(name))),
              QStringLiteral("VXIRCAttributesTracker"));
        // The slot moves as it does for targets: the holder drops to 0 and the named profile takes
        // it and becomes current.
        EXPECT_EQ(store.profiles.GetAt(other)->GetToolbarQSIndex(), 0);
        EXPECT_EQ(store.profiles.GetAt(chosen)->GetToolbarQSIndex(), 4);
        EXPECT_EQ(store.currentProfileIndex, chosen);

        Await(Action(219, "index=4 actionName=\"None\""), QStringLiteral("VXIRCAttributesTracker"));
        // Freeing the slot does not change which profile is current.
        EXPECT_EQ(store.profiles.GetAt(chosen)->GetToolbarQSIndex(), 0);
        EXPECT_EQ(store.currentProfileIndex, chosen);
    });
}

TEST_F(ToolbarTest, TheUpdateStreamLeavesItsProfileAsItWas) {
    RunProgram([&](CVantorelDlg&) {
        UseSim(Box().GetTrackerType());
        EnterToolbarMode();
        MeasProfileWrapper& store = Store();
        MSinglePt point;
        point.name = QStringLiteral("Stream Point");
        // Made under a fixed name, since action 245 carries no profile name in this test and has
        // to find the profile itself.
        MProfile& made = AddProfile(QStringLiteral("Fast Pt. To VX"), point);
        ASSERT_GE(made.GetPartCount(), 3);
        made.SetIterations(1);
        // Name and class are noted before the action, because the profile is read again afterwards
        // and needs something to be compared with.
        const QString operation = made.GetOp()->name;
        const CRuntimeClass* kind = made.GetOp()->GetRuntimeClass();
        // If the profile already sent updates before the action, finding it unchanged afterwards
        // would show nothing.
        ASSERT_FALSE(made.GetOp()->IsKindOf(RUNTIME_CLASS(MSendUpdates)));

        Await(Action(245), QStringLiteral("VXIRCAttributesTracker"));
        // Found again by name instead of reusing the earlier reference, so the check is on what
        // the store holds under that name now.
        const int index = store.FindProfile(QStringLiteral("Fast Pt. To VX"));
        ASSERT_GE(index, 0);
        const MProfile& after = *store.profiles.GetAt(index);
        EXPECT_EQ(after.GetOp()->name, operation);
        EXPECT_EQ(after.GetOp()->GetRuntimeClass(), kind);
        EXPECT_EQ(after.GetAc()->name, QStringLiteral("Stream Point"));
        // The one lasting effect the test expects: the stream's profile stays the current one.
        EXPECT_EQ(store.currentProfileIndex, index);
    });
}

TEST_F(ToolbarTest, ToolbarModeIsEnteredAndLeft) {
    RunProgram([&](CVantorelDlg& dialog) {
        UseSim(Box().GetTrackerType());
        // The mode is a program-wide flag, so the test first makes sure that it starts from off.
        ASSERT_FALSE(Units::toolBarModeOn);
        const qsizetype attributes = host.Sent(QStringLiteral("VXIRCAttributesTracker")).size();
        const QJsonObject status = Await(QStringLiteral("VXIPToolbarModeChanged leave=false"),
                                         QStringLiteral("VXIRCStatusTracker"));
        EXPECT_TRUE(Units::toolBarModeOn);
        EXPECT_TRUE(Box().WasInToolBarMode());
        // Entering the mode minimises the dialog and brings up the RMS monitor; both are undone
        // when the mode is left.
        EXPECT_TRUE(dialog.isMinimized());
        EXPECT_TRUE(Box().RMSMonitorIsPopped());
        EXPECT_EQ(SentSince(QStringLiteral("VXIRCAttributesTracker"), attributes).size(), 1);
        // Locked on with a distance.
        EXPECT_EQ(status.value(QStringLiteral("trafficLight")).toInt() / 2, 1);
        for (const char* name :
             {"Single Pt. To VX", "Stable Pt. To VX", "Spatial Scan To VX", "Tooling Ball"})
            EXPECT_GE(Store().FindProfile(Tr(name)), 0) << name;

        QString error;
        ASSERT_TRUE(host.sim->Send(QStringLiteral("VXIPToolbarModeChanged leave=true"), &error));
        // Leaving is recognised by the flag itself and not by a status packet, as none is expected
        // once the mode is off.
        ASSERT_TRUE(PumpUntil([&] { return !Units::toolBarModeOn; }));
        EXPECT_FALSE(Box().WasInToolBarMode());
        EXPECT_FALSE(dialog.isMinimized());
        EXPECT_FALSE(Box().RMSMonitorIsPopped());
        // Out of toolbar mode the status and the attributes stay home.
        const qsizetype statuses = host.Sent(QStringLiteral("VXIRCStatusTracker")).size();
        Act(Action(209,
                   QStringLiteral("actionName=%1").arg(Quoted(Store().targets.GetAt(0)->name))));
        // Home sends one status in toolbar mode, as the test of Home and search shows, so its
        // silence here comes from the mode.
        Act(Action(202));
        EXPECT_EQ(host.Sent(QStringLiteral("VXIRCStatusTracker")).size(), statuses);
    });
}

// The flags the host is sent, by tracker type: the answer to its request,
// then the attributes sent as things change. Total stations clear flag 1 and
// set flag 4 whatever their type.
struct FlagsCase {
    int type;
    // Element i is flag i + 1, which travels as capability1 to capability5. The first set is the
    // answer to the host's request, the second the one sent after a change.
    std::array<bool, 5> requested;
    std::array<bool, 5> changed;
};

// The second flag is false throughout, as the table is written for a tracker without an overview
// camera. The two sets differ in three rows: flag 1 for kTypeATSLFacade and kTypeATSL, and flag 5
// for kTypeLmfAT500.
const FlagsCase kFlagsCases[] = {
    {kTypeSimulator, {true, false, true, false, false}, {true, false, true, false, false}},
    {kTypeEmScon, {true, false, true, false, false}, {true, false, true, false, false}},
    {kTypeTPLink, {true, false, true, false, false}, {true, false, true, false, false}},
    {kTypeEmSconAT401, {false, false, false, true, true}, {false, false, false, true, true}},
    {kTypeEmSconAT402, {false, false, false, true, true}, {false, false, false, true, true}},
    {kTypeEmSconAT403, {false, false, true, true, true}, {false, false, true, true, true}},
    {kTypeLmfAT9x0, {false, false, true, true, false}, {false, false, true, true, false}},
    {kTypeATSLFacade, {false, false, true, true, false}, {true, false, true, true, false}},
    {kTypeATSL, {false, false, true, true, false}, {true, false, true, true, false}},
    {kTypeLmfAT500, {false, false, true, true, false}, {false, false, true, true, true}},
    {kTypeTotalStation17, {false, false, true, true, false}, {false, false, true, true, false}},
    {kTypeTotalStationSimulator,
     {false, false, true, true, false},
     {false, false, true, true, false}},
};

// A type the facade refuses still has its row.
const FlagsCase kRefusedTypeFlags = {
    kTypeApiDeviceOnlyB, {true, false, true, true, false}, {true, false, true, true, false}};

// Calls the function that works out the flags directly, with no program or tracker. That is why
// the refused type can be covered here and not in the test that goes through the packets.
TEST(ToolbarCapabilityFlags, FollowTheTrackerTypeAndTheSender) {
    QList<FlagsCase> cases(std::begin(kFlagsCases), std::end(kFlagsCases));
    cases << kRefusedTypeFlags;
    for (const FlagsCase& c : cases) {
        SCOPED_TRACE(c.type);
        const bool totalStation = TrackerTraits(c.type).totalStation;
        // The third argument is the overview camera, the fourth tells the answer to a request from
        // the packet sent after a change.
        EXPECT_EQ(VXTracker::ToolbarCapabilityFlags(c.type, totalStation, false, true),
                  c.requested);
        EXPECT_EQ(VXTracker::ToolbarCapabilityFlags(c.type, totalStation, false, false), c.changed);
        // Flag 2 is the overview camera, whatever the type.
        EXPECT_TRUE(VXTracker::ToolbarCapabilityFlags(c.type, totalStation, true, true)[1]);
    }
}

std::array<bool, 5> Flags(const QJsonObject& attributes) {
    // Starts with every flag false. A field that is absent from the packet also reads as false.
    std::array<bool, 5> flags{};
    for (int i = 0; i < 5; ++i)
        flags[std::size_t(i)] =
            attributes.value(QStringLiteral("capability%1").arg(i + 1)).toBool();
    return flags;
}

TEST_F(ToolbarTest, TheAttributesCarryTheFlagsOfTheTrackerType) {
    RunProgram([&](CVantorelDlg&) {
        // The refused type is left out, since UseSim checks that the type was really taken.
        for (const FlagsCase& c : kFlagsCases) {
            SCOPED_TRACE(c.type);
            ToolbarSim* sim = UseSim(c.type);
            ASSERT_NE(sim, nullptr);
            // UseSim makes a new simulator for each row, so the camera has to be switched on again
            // every time.
            sim->overviewCamera = true;
            // The request is answered with the mode off too, so the first set of flags is read
            // that way.
            Units::toolBarModeOn = false;
            QJsonObject sent = Await(QStringLiteral("VXIPAttributesRequest"),
                                     QStringLiteral("VXIRCAttributesTracker"));
            std::array<bool, 5> expected = c.requested;
            // The table has no camera in it, so the second flag is corrected for the simulator
            // that has one.
            expected[1] = true;
            EXPECT_EQ(Flags(sent), expected);
            // Set by hand instead of through the host's packet, so that choosing a target sends
            // its attributes without the other effects of entering the mode.
            Units::toolBarModeOn = true;
            sent = Await(
                Action(209,
                       QStringLiteral("actionName=%1").arg(Quoted(Store().targets.GetAt(0)->name))),
                QStringLiteral("VXIRCAttributesTracker"));
            expected = c.changed;
            expected[1] = true;
            EXPECT_EQ(Flags(sent), expected);
        }
        // The flag was written directly, so nothing else puts it back after the loop.
        Units::toolBarModeOn = false;
    });
}

TEST_F(ToolbarTest, TheAttributesListTargetsAndProfiles) {
    RunProgram([&](CVantorelDlg&) {
        UseSim(Box().GetTrackerType());
        MeasProfileWrapper& store = Store();
        // A slot that is easy to recognise in the packet. For a target it is sent as imageIndex.
        store.targets.GetAt(0)->SetQSIndex(3);
        store.profiles.GetAt(0)->SetToolbarQSIndex(2);
        const QJsonObject sent = Await(QStringLiteral("VXIPAttributesRequest"),
                                       QStringLiteral("VXIRCAttributesTracker"));
        const QJsonArray targets = sent.value(QStringLiteral("targets")).toArray();
        ASSERT_EQ(targets.size(), store.targets.GetSize());
        const QJsonObject first = targets[0].toObject();
        EXPECT_EQ(first.value(QStringLiteral("name")).toString(), store.targets.GetAt(0)->name);
        EXPECT_EQ(first.value(QStringLiteral("imageIndex")).toInt(), 3);
        // The offset is held in metres and sent in inches; the factor is 1 / 0.0254.
        EXPECT_NEAR(first.value(QStringLiteral("planarOffset")).toDouble(),
                    store.targets.GetAt(0)->PlanarOffset() * 39.37007874015748, 1e-4);
        const QJsonArray profiles = sent.value(QStringLiteral("profiles")).toArray();
        ASSERT_EQ(profiles.size(), store.profiles.GetSize());
        const QJsonObject profile = profiles[0].toObject();
        EXPECT_EQ(profile.value(QStringLiteral("name")).toString(), store.profiles.GetAt(0)->name);
        // For a profile imageIndex is the acquisition's mode, and the quick-select slot goes out
        // as number. The same field name thus carries different things in the two lists.
        EXPECT_EQ(profile.value(QStringLiteral("imageIndex")).toInt(),
                  store.profiles.GetAt(0)->GetAc()->GetAcmode());
        EXPECT_EQ(profile.value(QStringLiteral("number")).toInt(), 2);
        EXPECT_EQ(sent.value(QStringLiteral("currentProfileIndex")).toInt(),
                  store.currentProfileIndex);
        EXPECT_EQ(sent.value(QStringLiteral("activeTargetIndex")).toInt(),
                  store.GetActiveTargetIndex());
    });
}

TEST_F(ToolbarTest, TheCameraScanButtonMeasuresWithTheCameraOrLoadsTheProfile) {
    RunProgram([&](CVantorelDlg&) {
        ToolbarSim* sim = UseSim(Box().GetTrackerType());
        EnterToolbarMode();
        Act(QStringLiteral("VXIPOVCScan profileName=\"OVC Scan\""));
        // The scan is one driver command and nothing else is logged for the whole action.
        EXPECT_EQ(sim->commands, QStringList{"MeasureCameraScan()"});

        // Only loading: the profile becomes current, the light shows the
        // distance again.
        const QString name = Store().profiles.GetAt(0)->name;
        const qsizetype statuses = host.Sent(QStringLiteral("VXIRCStatusTracker")).size();
        Act(QStringLiteral("VXIPOVCScan profileName=%1 loadOnly=true").arg(Quoted(name)));
        EXPECT_EQ(Store().GetCurrentProfileName(), name);
        const QList<QJsonObject> sent = SentSince(QStringLiteral("VXIRCStatusTracker"), statuses);
        // Busy, the measure button's text for the profile, the light.
        ASSERT_EQ(sent.size(), 3);
        EXPECT_FALSE(sent[1].value(QStringLiteral("measureText")).toString().isEmpty());
        // Either of the two lights for a valid distance will do, by the same whole-number division
        // as in the toolbar mode test.
        EXPECT_EQ(sent[2].value(QStringLiteral("trafficLight")).toInt() / 2, 1);
        EXPECT_TRUE(sent[2].value(QStringLiteral("changed")).toBool());
    });
}

TEST_F(ToolbarTest, ScannerCloudsGoToTheHostUnderTheDialogsNames) {
    RunProgram([&](CVantorelDlg& dialog) {
        dialog.SetCollectionName(QStringLiteral("Bracket 7"));
        // The name ends in a number because the number is what counts up after a cloud has been
        // sent.
        dialog.SetGroupName(QStringLiteral("Scan3"));
        VXIPCloud cloud;
        for (int i = 0; i < 3; ++i)
            cloud.AddPoint(VXIPCloudBlockPt{double(i), 2.0, 3.0});
        // Handed to the tracker directly, as the scanner's side would do it, so there is no busy
        // notice to wait for and the test waits for the cloud itself.
        Tracker().OnScannerMeasurementForVX(cloud, true);
        ASSERT_TRUE(PumpUntil([&] { return !host.Sent(QStringLiteral("VXIPCloud")).isEmpty(); }));
        const QJsonObject sent = host.Sent(QStringLiteral("VXIPCloud"))[0];
        EXPECT_EQ(sent.value(QStringLiteral("collection")).toString(), QStringLiteral("Bracket 7"));
        EXPECT_EQ(sent.value(QStringLiteral("group")).toString(), QStringLiteral("Scan3"));
        // The cloud went out as Scan3, and the flag then moved the dialog on to Scan4 for the next
        // one.
        EXPECT_EQ(dialog.GetGroupName(), QStringLiteral("Scan4"));

        // An empty cloud is not sent; without the flag the group stays.
        VXIPCloud empty;
        Tracker().OnScannerMeasurementForVX(empty, false);
        // This action gives no command and serves as a marker: once its end has been told, a cloud
        // sent before it would have been seen, so the count below can be trusted to be final.
        Act(Action(207));
        EXPECT_EQ(host.Sent(QStringLiteral("VXIPCloud")).size(), 1);
        EXPECT_EQ(dialog.GetGroupName(), QStringLiteral("Scan4"));
    });
}

} // namespace

TEST_F(ToolbarTest, HostileSamplingAndIncrementValuesAreRefusedWithAReport) {
    RunProgram([&](CVantorelDlg&) {
        UseSim(Box().GetTrackerType());
        EnterToolbarMode();
        MeasProfileWrapper& store = Store();
        MSinglePt discrete;
        discrete.name = QStringLiteral("Hostile Discrete");
        // The starting values 5 and 10 differ from the 7, 4 and 20 of the rows, so a value that
        // slipped through would be noticed.
        discrete.samplesPerPt.SetValue(5);
        discrete.sampleRate.SetValue(10.0);
        MProfile& point = AddProfile(QStringLiteral("Hostile Pt"), discrete);
        MStablePt stable;
        stable.name = QStringLiteral("Hostile Stable");
        stable.samplesPerPt.SetValue(5);
        stable.sampleRate.SetValue(10.0);
        stable.points.SetValue(3);
        MProfile& stablePoint = AddProfile(QStringLiteral("Hostile Stable Pt"), stable);
        MSpatialScan scan;
        scan.name = QStringLiteral("Hostile Scan");
        // Set in metres, the unit of the acquisition, and so compared below without conversion.
        scan.SetIncrement(0.01);
        MProfile& scanProfile = AddProfile(QStringLiteral("Hostile Scan Pt"), scan);
        // Run after each refused action. It covers the profiles' acquisitions and the store's, so
        // a change to either is found. It also shows that a refused packet is dropped whole:
        // samples of 7 sent with a rate of 0 leave the samples at 5.
        const auto unchanged = [&] {
            for (const MAcquisition* acquisition :
                 {point.GetAc(), stablePoint.GetAc(),
                  store.acquisitions.GetAt(store.FindAcquisition(discrete.name)),
                  store.acquisitions.GetAt(store.FindAcquisition(stable.name))}) {
                EXPECT_EQ(acquisition->samplesPerPt.GetValue(), 5)
                    << acquisition->name.toStdString();
                EXPECT_EQ(acquisition->sampleRate.GetValue(), 10.0)
                    << acquisition->name.toStdString();
            }
            EXPECT_EQ(stablePoint.GetAc()->points.GetValue(), 3);
            for (const MAcquisition* acquisition :
                 {scanProfile.GetAc(), store.acquisitions.GetAt(store.FindAcquisition(scan.name))})
                EXPECT_NEAR(DynamicDowncast<MSpatialScan>(acquisition)->increment.GetValue(), 0.01,
                            1e-12);
        };

        struct Row {
            const char* what;
            QString line;
            // The name expected in the log line, which must be that of the profile the packet
            // named.
            QString profile;
        };
        // The variant in which samples and rate are given. For a discrete point index holds the
        // samples; for a stable point index holds the points and value the samples, a
        // floating-point number that has to fit an int.
        const QString samples = QStringLiteral("stringValue=\"samples and freq\"");
        const QList<Row> rows = {
            {"no samples",
             Action(215, "index=0 secondValue=20 actionName=\"Hostile Pt\" " + samples),
             point.name},
            {"negative samples",
             Action(215, "index=-3 secondValue=20 actionName=\"Hostile Pt\" " + samples),
             point.name},
            {"a rate of 0",
             Action(215, "index=7 secondValue=0 actionName=\"Hostile Pt\" " + samples), point.name},
            {"a negative rate",
             Action(215, "index=7 secondValue=-5 actionName=\"Hostile Pt\" " + samples),
             point.name},
            {"stable samples past int range",
             Action(216, "index=4 value=1e300 secondValue=20 actionName=\"Hostile Stable Pt\" " +
                             samples),
             stablePoint.name},
            {"stable samples below one",
             Action(216,
                    "index=4 value=0.5 secondValue=20 actionName=\"Hostile Stable Pt\" " + samples),
             stablePoint.name},
            {"an increment of 0", Action(217, "value=0 actionName=\"Hostile Scan Pt\""),
             scanProfile.name},
            {"a negative increment", Action(217, "value=-1 actionName=\"Hostile Scan Pt\""),
             scanProfile.name},
            {"a tooling ball's increment of 0",
             Action(218, "value=0 secondValue=0.375 actionName=\"Hostile Scan Pt\""),
             scanProfile.name},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            const qsizetype reports = host.Sent(QStringLiteral("VXIPInstReportItem")).size();
            const qsizetype attributes = host.Sent(QStringLiteral("VXIRCAttributesTracker")).size();
            // Empties the log, so the lines taken after the action are its own and the count of 1
            // is exact.
            AppLog::TakeRecentLines();
            Act(row.line);
            const QList<QJsonObject> sent =
                SentSince(QStringLiteral("VXIPInstReportItem"), reports);
            // One report for each refused packet, even when the packet carries good values besides
            // the bad one.
            ASSERT_EQ(sent.size(), 1);
            EXPECT_TRUE(sent[0]
                            .value(QStringLiteral("title"))
                            .toString()
                            .startsWith(QStringLiteral("Toolbar Settings Refused")));
            // The log names the profile; the host knows which it acted on.
            EXPECT_EQ(AppLog::TakeRecentLines()
                          .filter(QStringLiteral("toolbar settings of %1 refused").arg(row.profile))
                          .size(),
                      1);
            // The attributes go out all the same, which tells the host the values still in force.
            EXPECT_EQ(SentSince(QStringLiteral("VXIRCAttributesTracker"), attributes).size(), 1);
            unchanged();
        }

        // Values no script line can carry: not finite.
        for (const double hostile : {std::nan(""), std::numeric_limits<double>::infinity()}) {
            // One count for both calls in this round, which together must add two reports.
            const qsizetype reports = host.Sent(QStringLiteral("VXIPInstReportItem")).size();
            VXIRCActionTracker action;
            action.actionCode = 216;
            action.index = 4;
            // The points and the samples are valid, so the rate is the one reason for the refusal.
            action.value = 6;
            action.secondValue = hostile;
            action.actionName = stablePoint.name;
            action.stringValue = QStringLiteral("samples and freq");
            // Called without a script line, so Act cannot wait for it; the number of reports is
            // waited for instead.
            Tracker().OnToolbarAction(&action);
            // The same object is used again with the fields the scan settings need: here the
            // increment itself is not finite.
            action.actionCode = 217;
            action.value = hostile;
            action.actionName = scanProfile.name;
            Tracker().OnToolbarAction(&action);
            EXPECT_TRUE(PumpUntil([&] {
                return host.Sent(QStringLiteral("VXIPInstReportItem")).size() == reports + 2;
            }));
            unchanged();
        }

        // Sound values are still taken.
        Act(Action(215, "index=7 secondValue=20 actionName=\"Hostile Pt\" " + samples));
        EXPECT_EQ(point.GetAc()->samplesPerPt.GetValue(), 7);
        EXPECT_EQ(point.GetAc()->sampleRate.GetValue(), 20.0);
    });
}

TEST_F(ToolbarTest, TheStatusCarriesTheImpedimentsAndTheLevelCompensation) {
    RunProgram([&](CVantorelDlg&) {
        ToolbarSim* sim = UseSim(Box().GetTrackerType());
        EnterToolbarMode();
        // Asks the tracker for a status directly and waits until the count grows, so the packet
        // returned is new and not the one from entering the mode.
        const auto sendStatus = [&] {
            const qsizetype before = host.Sent(QStringLiteral("VXIRCStatusTracker")).size();
            Tracker().SendTrackerStatus();
            EXPECT_TRUE(PumpUntil(
                [&] { return host.Sent(QStringLiteral("VXIRCStatusTracker")).size() > before; }));
            return host.Sent(QStringLiteral("VXIRCStatusTracker")).last();
        };
        // Mixed line ends and a closing line break: the host must get two entries, without a
        // carriage return in the first and without an empty third.
        sim->impediments = QStringLiteral("Beam interrupted\r\nTarget moving\n");
        QJsonObject status = sendStatus();
        EXPECT_EQ(
            status.value(QStringLiteral("impediments")).toVariant().toStringList(),
            QStringList({QStringLiteral("Beam interrupted"), QStringLiteral("Target moving")}));
        // Compared with what the facade says at this moment, so the test does not depend on how
        // the program was started.
        EXPECT_EQ(status.value(QStringLiteral("levelCompensation")).toBool(),
                  Box().LevelCompFlagIsOn());
        EXPECT_EQ(status.value(QStringLiteral("alarm")).toBool(), Box().AlarmConditionActive());
        // With an empty text the simulator reports that it has no impediments, and the list in the
        // packet must be empty again.
        sim->impediments.clear();
        status = sendStatus();
        EXPECT_TRUE(status.value(QStringLiteral("impediments")).toArray().isEmpty());
    });
}

TEST_F(ToolbarTest, UnsolicitedMeasurementAndAutoHomingAreToldToTheToolbar) {
    struct Row {
        const char* what;
        bool homing;
        bool starts;
        bool distance;
        int action; // 0: none sent
        int light;  // -1: the light the distance gives
        int busy;   // -1: no busy notice
    };
    // These codes travel from the instrument to the host here: 225 announces a measurement and 228
    // homing. When the host sends the same codes, the action table expects no driver command.
    // Without a distance both starts show the busy light, 5; with one a measurement shows 4 and
    // homing 2.
    const QList<Row> rows = {
        {"a measurement starts with a distance", false, true, true, 225, 4, -1},
        {"a measurement starts without a distance", false, true, false, 225, 5, -1},
        {"a measurement ends", false, false, true, 0, -1, -1},
        {"homing starts with a distance", true, true, true, 228, 2, 1},
        {"homing starts without a distance", true, true, false, 228, 5, 1},
        {"homing ends", true, false, false, 0, -1, 0},
    };
    RunProgram([&](CVantorelDlg&) {
        ToolbarSim* sim = UseSim(Box().GetTrackerType());
        EnterToolbarMode();
        // The messages are started from the messenger and not by a host packet, since they tell of
        // things the host did not ask for.
        UBMessenger& messenger = *Box().GetMessenger();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            // Set for each row before the message, because the light is chosen from the distance
            // at that time.
            sim->simStatus->validDistance = row.distance;
            const qsizetype actions = host.Sent(QStringLiteral("VXIRCActionTracker")).size();
            const qsizetype busies = host.Sent(QStringLiteral("VXIPInterfaceBusy")).size();
            const qsizetype statuses = host.Sent(QStringLiteral("VXIRCStatusTracker")).size();
            if (row.homing)
                messenger.SendAutoHomingNotificationToVXIRC(row.starts);
            else
                messenger.SendUnsolicitedMeasurementNotificationToVXIRC(row.starts);
            // The status is the packet waited for, so the test counts on the action and the busy
            // notice having gone out before it.
            ASSERT_TRUE(PumpUntil(
                [&] { return host.Sent(QStringLiteral("VXIRCStatusTracker")).size() > statuses; }));
            const QList<QJsonObject> sentActions =
                SentSince(QStringLiteral("VXIRCActionTracker"), actions);
            if (row.action) {
                ASSERT_EQ(sentActions.size(), 1);
                EXPECT_EQ(sentActions[0].value(QStringLiteral("actionCode")).toInt(), row.action);
            }
            // Rows with a light of their own use it. Otherwise the distance decides: homing that
            // ends without one gives 0, and a measurement that ends with one gives 2 or 3,
            // depending on whether the facade has an interferometer distance.
            const int light = row.light >= 0         ? row.light
                              : !row.distance        ? 0
                              : Box().ValidIFMDist() ? 2
                                                     : 3;
            EXPECT_EQ(host.Sent(QStringLiteral("VXIRCStatusTracker"))
                          .last()
                          .value(QStringLiteral("trafficLight"))
                          .toInt(),
                      light);
            const QList<QJsonObject> busy = SentSince(QStringLiteral("VXIPInterfaceBusy"), busies);
            if (row.busy >= 0) {
                ASSERT_FALSE(busy.isEmpty());
                // The first notice of the row counts: busy when homing starts and not busy when it
                // ends.
                EXPECT_EQ(busy[0].value(QStringLiteral("busy")).toBool(), row.busy == 1);
            }
        }
    });
}

TEST_F(ToolbarTest, TheAttributesCarryTheSettingsOfTheToolbarProfiles) {
    RunProgram([&](CVantorelDlg&) {
        UseSim(Box().GetTrackerType());
        EnterToolbarMode();
        MeasProfileWrapper& store = Store();
        // Toolbar mode has made profiles of these names, so they are removed and the ones added
        // below are those the attributes are read from. The single-point profile stays, because
        // AddProfile copies it.
        for (const char* name : {"Stable Pt. To VX", "Spatial Scan To VX", "Tooling Ball"})
            store.RemoveMeasureProfileByName(Tr(name));
        MStablePt stable;
        stable.name = QStringLiteral("Attribute Stable");
        AddProfile(Tr("Stable Pt. To VX"), stable);
        MSpatialScan scan;
        scan.name = QStringLiteral("Attribute Scan");
        AddProfile(Tr("Spatial Scan To VX"), scan);
        MSpatialScan ballScan;
        ballScan.name = QStringLiteral("Attribute Ball Scan");
        MProfile& ball = AddProfile(Tr("Tooling Ball"), ballScan);
        MMakeSphere sphere;
        sphere.name = QStringLiteral("Attribute Sphere");
        store.AddOperation(sphere, false);
        // The profile copied its operation from the single-point model, which has no radius to
        // lock, so a sphere takes its place.
        ball.SetOp(sphere);

        // Here index is the points, value the samples and secondValue the rate, so the packet
        // should come back with 4, 6 and 20.
        Act(Action(216, QStringLiteral("index=4 value=6 secondValue=20 actionName=%1 "
                                       "stringValue=\"samples and freq\"")
                            .arg(Quoted(Tr("Stable Pt. To VX")))));
        Act(Action(217, QStringLiteral("value=0.5 secondFlag=true actionName=%1")
                            .arg(Quoted(Tr("Spatial Scan To VX")))));
        Act(Action(218, QStringLiteral("value=0.125 secondValue=0.375 firstFlag=true "
                                       "secondFlag=true actionName=%1")
                            .arg(Quoted(Tr("Tooling Ball")))));
        // The three actions ran to their end before this request, so the answer holds the settings
        // of all of them.
        const QJsonObject sent = Await(QStringLiteral("VXIPAttributesRequest"),
                                       QStringLiteral("VXIRCAttributesTracker"));
        const auto number = [&](const char* field) {
            return sent.value(QString::fromLatin1(field)).toDouble();
        };
        const auto flag = [&](const char* field) {
            return sent.value(QString::fromLatin1(field)).toBool();
        };
        EXPECT_EQ(number("stablePoints"), 4);
        EXPECT_EQ(number("stablePointSamples"), 6);
        EXPECT_EQ(number("stablePointRate"), 20.0);
        // The time is worked out from the other two: 6 samples at 20 per second take 0.3 seconds.
        EXPECT_NEAR(number("stablePointTime"), 6.0 / 20.0, 1e-12);
        // The increment makes the way there and back: 0.5 inch is stored as 0.0127 m and sent as
        // 0.5 again, which is why a tolerance is used.
        EXPECT_NEAR(number("spatialScanIncrement"), 0.5, 1e-9);
        EXPECT_TRUE(flag("spatialScanStartTrigger"));
        EXPECT_TRUE(flag("spatialScanLoop"));
        EXPECT_NEAR(number("toolingBallIncrement"), 0.125, 1e-9);
        EXPECT_TRUE(flag("toolingBallStartTrigger"));
        // The lock radius comes back as it was sent, together with the flag that says it is in
        // use.
        EXPECT_NEAR(number("toolingBallLockRadius"), 0.375, 1e-9);
        EXPECT_TRUE(flag("toolingBallLockRadiusOn"));
    });
}
