/*
 * Gives each test a new driver and its row's simulator, with short ways to start the one, script
 * the other and read back what the host recorded. SetUp hands the recording host to the driver; a
 * test then arranges the tracker and starts the driver through StartOnSimulator, or through
 * UseAddress followed by StartTracker. Events raised on the simulator are queued and take effect
 * when Deliver runs. The scanner-switch flag is static, so it is cleared, like the quit message,
 * both before and after a test.
 */
#pragma once
// A driver of each row on the base the ATS-L and ATS share, not yet
// connected, on a virtual clock with the row's simulated tracker; the host's
// progress wait runs until the driver's flag drops.
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/base/tkrstartparams.h"
#include "lmfatsfixture.h"
#include "support/lmf/lmftestkit.h"
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simobjects.h"
#include "vendor/lmf/simtrackerobject.h"

// A host whose progress wait runs until the driver's flag drops.
class PumpingCallBack : public RecordingCallBack {
public:
    bool WaitForProcessDoneOrUserStop(bool* flag, const QString& title, const QString& prompt,
                                      const QString& status, bool showMeasuring) override {
        // The base's result is dropped; the call leaves the record that tests later count with
        // callback.Count.
        RecordingCallBack::WaitForProcessDoneOrUserStop(flag, title, prompt, status, showMeasuring);
        // The flag falls through handlers that run inside processEvents, so the loop has to keep
        // pumping. It has no time limit: a driver that leaves its flag up hangs the test here.
        while (*flag)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return true;
    }
};

class LmfAtsStartTest : public lmf::test::LmfSimFixture,
                        public ::testing::WithParamInterface<LmfAtsDriverRow> {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        ResetQuitMessage();
        // Static, so a value left by an earlier test would otherwise change how this driver
        // starts.
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        driver = GetParam().make(&callback);
        sim = lmf::SimTracker::Find(QString::fromLatin1(GetParam().simulator));
        AppLog::TakeRecentLines();
    }
    void TearDown() override {
        // The driver goes first, while the simulation it is connected to still exists; the base
        // fixture's teardown must stay last.
        driver.reset();
        ResetQuitMessage();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        LmfSimFixture::TearDown();
    }
    // A new driver and fresh trackers on a new clock, for the next case.
    void Fresh() {
        // Both calls are virtual, so in a derived fixture they run its whole SetUp again. Scripts
        // set on the old simulator are lost, and a copy of driver.get() or sim taken earlier is
        // stale.
        TearDown();
        SetUp();
        // The callback is a member that SetUp does not rebuild, so its calls and mode would carry
        // over into the next case.
        callback.calls.clear();
        callback.userInteractionMode = 0;
    }
    bool StartOnSimulator() {
        driver->SetRunInSimulation();
        return driver->StartTracker();
    }
    // A tracker of the row's model at the address, which the start connects to.
    std::shared_ptr<lmf::SimTracker> UseAddress(const QString& address) {
        // The returned tracker is not sim: failures, firmware and logs for an address start belong
        // on the returned one.
        const auto tracker = lmf::SimTracker::Register(address, GetParam().model);
        driver->StartParams().connectToTracker = true;
        EXPECT_TRUE(driver->SetTrackerIP(address));
        return tracker;
    }
    lmf::SimObjects& Objects(const std::shared_ptr<lmf::SimTracker>& tracker) const {
        return *tracker->State()->objects;
    }
    lmf::SimObjects& Objects() const { return Objects(sim); }
    // Delivers the LMF events and the messages posted so far.
    static void Deliver() {
        // Events go first because their handlers may post messages, which the second call then
        // delivers in the same round.
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    void Raise(const std::shared_ptr<lmf::LmfUnknown>& source, const lmf::IID& iid, int dispid,
               const lmf::EventArgs& args) {
        // The event is raised through sim whatever the source, so this does not serve a tracker
        // made by UseAddress.
        sim->RaiseEvent(lmf::LmfPtr<lmf::LmfUnknown>(source), iid, dispid, args);
        Deliver();
    }
    void RaiseTracker(int dispid, const lmf::EventArgs& args) {
        Raise(Objects().tracker, *driver->Traits().trackerEvents, dispid, args);
    }
    lmf::EventArg TrackerArg() const { return lmf::sim::Obj(Objects().tracker); }
    static lmf::EventArg Exception(qint32 number) {
        return lmf::EventArg(lmf::LmfPtr<lmf::LmfUnknown>(lmf::MakeException(number).shared()));
    }
    QStringList Lines(const char* name) const {
        QStringList lines;
        // One line per call, its arguments joined by a bar: a call with "a" and "b" gives "a|b".
        for (const auto& call : callback.CallsOf(QString::fromLatin1(name)))
            lines.append(call.args.join(QLatin1Char('|')));
        return lines;
    }
    // The twenty connections' interfaces in the order of their rows.
    QStringList RowIids(const QList<int>& rows) const {
        using namespace lmf;
        const IID iids[] = {*driver->Traits().trackerEvents,
                            LmfMeasurementConditionsEvents::kIid,
                            LmfMeasurementEvents::kIid,
                            LmfCustomTriggerProfileEvents::kIid,
                            LmfScanRegionsEvents::kIid,
                            LmfScanLinesEvents::kIid,
                            LmfMeasurementStatusEvents::kIid,
                            LmfMeasurementProfilesEvents::kIid,
                            LmfTargetsEvents::kIid,
                            LmfTargetSearchEvents::kIid,
                            LmfMeteoStationEvents::kIid,
                            LmfTriggersEvents::kIid,
                            LmfBoolSettingEvents::kIid,
                            LmfStateFlagEvents::kIid,
                            LmfInclinationMonitoringEvents::kIid,
                            LmfInclinationSensorEvents::kIid,
                            LmfBubbleReadoutEvents::kIid,
                            LmfPowerSupplyKindEvents::kIid,
                            LmfBatteryEvents::kIid,
                            LmfCameraDialogEvents::kIid};
        QStringList out;
        // Rows count from 1, so row 1 is the driver's own tracker interface and row 20 the camera
        // dialog. A row outside 1 to 20 would read past the array.
        for (int row : rows)
            out.append(iids[row - 1].toString(QUuid::WithBraces));
        return out;
    }
    QList<int> RecordedRows() const {
        QList<int> rows;
        for (const auto& record : driver->AdviseRecords())
            rows.append(record.tag);
        return rows;
    }
    // Both ends are included: Rows(1, 3) gives 1, 2, 3, and a first above last gives an empty
    // list.
    static QList<int> Rows(int first, int last) {
        QList<int> rows;
        for (int row = first; row <= last; ++row)
            rows.append(row);
        return rows;
    }

    // Declared before the driver, which holds its address: members are destroyed in reverse order,
    // so the callback outlives the driver.
    PumpingCallBack callback;
    std::unique_ptr<LmfAtsDriverBase> driver;
    std::shared_ptr<lmf::SimTracker> sim;
};
