/*
 * Gives each test a low-level AT500 driver that reports to a recording host, next to the simulated
 * tracker that the driver reaches under "at500simulator". Tests arrange the tracker through sim,
 * run the driver, and read what the host was told from the callback's recorded calls. The driver
 * must go before the base fixture is torn down, and Fresh repeats the whole cycle inside a test
 * that loops over cases.
 */
#pragma once
// A plain AT500 driver on the simulated tracker and a virtual clock, with a
// host whose progress wait runs until the driver's flag drops.
#include "framework/ui/quitmessage.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "support/kestrane/recordingcallback.h"
#include "support/lmf/lmftestkit.h"
#include "support/lmf/simfixture.h"
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simmeasurement.h"
#include "vendor/lmf/simtrackerobject.h"

#include <QCoreApplication>

using namespace lmf;

// A host whose progress wait runs until the driver's flag drops.
class PumpingCallBack : public RecordingCallBack {
public:
    // Records the call, then turns the Qt event loop until a handler clears the flag. A flag that
    // is already down returns at once; one that nothing clears keeps the loop running. The result
    // is true in either case, so no user stop is reported from here.
    bool WaitForProcessDoneOrUserStop(bool* flag, const QString& title, const QString& prompt,
                                      const QString& status, bool showMeasuring) override {
        RecordingCallBack::WaitForProcessDoneOrUserStop(flag, title, prompt, status, showMeasuring);
        while (*flag)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return true;
    }
};

// The members are public because case tables pass the fixture to free functions. The callback is
// declared before the driver, which holds its address, and so is destroyed after it.
class At500StartTest : public lmf::test::LmfSimFixture {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        ResetQuitMessage();
        driver = std::make_unique<RuvavLMFAT500LowLevel>(&callback);
        sim = SimTracker::Find(QStringLiteral("at500simulator"));
    }
    void TearDown() override {
        driver.reset();
        ResetQuitMessage();
        LmfSimFixture::TearDown();
    }
    // A new driver and fresh trackers on a new clock, for the next case.
    void Fresh() {
        // The callback object survives the cycle, so its calls and mode are cleared by hand.
        // Pointers to the former driver or simulator must not be used after this.
        TearDown();
        SetUp();
        callback.calls.clear();
        callback.userInteractionMode = 0;
    }
    void UseAddress(const QString& address) {
        driver->StartParams().connectToTracker = true;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(driver->SetTrackerIP(address));
    }
    QStringList StatusLines() const {
        QStringList lines;
        for (const auto& call : callback.CallsOf(QStringLiteral("SetStatusText")))
            lines.append(call.args.join(QString()));
        return lines;
    }
    QStringList ReportLines() const {
        QStringList lines;
        // One call can carry several lines divided by '|', so "a|b" adds two entries.
        for (const auto& call : callback.CallsOf(QStringLiteral("OnReportDataAvailable")))
            lines.append(call.args.join(QString()).split(QLatin1Char('|')));
        return lines;
    }
    // The order is part of the expectation, and the braces match the way the log writes an
    // interface.
    static QStringList OwnIids() {
        QStringList iids;
        for (const IID& iid :
             {LmfPowerSupplyKindEvents::kIid, LmfBatteryEvents::kIid, LmfBoolSettingEvents::kIid,
              LmfStateFlagEvents::kIid, LmfInclinationMonitoringEvents::kIid,
              LmfInclinationSensorEvents::kIid, LmfBubbleReadoutEvents::kIid})
            iids.append(iid.toString(QUuid::WithBraces));
        return iids;
    }
    sim::Status& Status() const { return *sim->State()->objects->measurement->status; }

    PumpingCallBack callback;
    std::unique_ptr<RuvavLMFAT500LowLevel> driver;
    std::shared_ptr<SimTracker> sim;
};
