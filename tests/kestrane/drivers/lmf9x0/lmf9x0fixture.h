#pragma once
// An AT960/930 driver reporting to a recording host, on the simulated
// AT960 and a virtual clock.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/lmf9x0/lmfwindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "support/kestrane/recordingcallback.h"
#include "support/lmf/simfixture.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simmeasurement.h"
#include "vendor/lmf/simobjects.h"
#include "vendor/lmf/simtrackerobject.h"

#include <QCoreApplication>
#include <functional>

// A host whose progress wait runs until the driver's flag drops, unless the
// operator stops it. It keeps the scanner clouds and stripes it was handed.
class PumpingCallBack : public RecordingCallBack {
public:
    bool operatorStops = false;
    std::vector<std::vector<VXIPCloudBlockPt>> clouds;
    std::vector<std::vector<VXIPScanStripe>> stripeClouds;

    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) override {
        RecordingCallBack::OnScannerMeasurementForVX(cloud, advanceGroup);
        std::vector<VXIPCloudBlockPt> points;
        for (const VXIPCloudBlock& block : cloud.blocks)
            points.insert(points.end(), block.points.begin(), block.points.end());
        clouds.push_back(points);
    }
    void OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool advanceGroup) override {
        RecordingCallBack::OnLineScannerMeasurementForVX(stripes, advanceGroup);
        stripeClouds.push_back(stripes.stripes);
    }

    bool WaitForProcessDoneOrUserStop(bool* flag, const QString& title, const QString& prompt,
                                      const QString& status, bool showMeasuring) override {
        RecordingCallBack::WaitForProcessDoneOrUserStop(flag, title, prompt, status, showMeasuring);
        if (operatorStops)
            return false;
        while (*flag)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return true;
    }
};

class Lmf9x0Test : public lmf::test::LmfSimFixture {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        ResetQuitMessage();
        AppLog::TakeRecentLines();
        driver = std::make_unique<RuvavLMFLowLevel>(&callback);
        sim = lmf::SimTracker::Find(QStringLiteral("AT960Simulator"));
    }
    void TearDown() override {
        driver.reset();
        ResetQuitMessage();
        LmfSimFixture::TearDown();
    }
    // A new driver and fresh trackers on a new clock, for the next case.
    void Fresh() {
        TearDown();
        SetUp();
        callback.calls.clear();
        callback.clouds.clear();
        callback.stripeClouds.clear();
        callback.userInteractionMode = 0;
        callback.operatorStops = false;
    }
    // The driver started on the simulated AT960, what the start-up posted
    // delivered, the host's record cleared.
    void StartOnSimulator() {
        driver->SetRunInSimulation();
        ASSERT_TRUE(driver->StartTracker());
        Deliver();
        callback.calls.clear();
        sim->ClearLog();
    }
    lmf::SimObjects& Objects() const { return *sim->State()->objects; }
    // Delivers the LMF events and the messages posted so far.
    static void Deliver() {
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    void Raise(const std::shared_ptr<lmf::LmfUnknown>& source, const lmf::IID& iid, int dispid,
               const lmf::EventArgs& args) {
        sim->RaiseEvent(lmf::LmfPtr<lmf::LmfUnknown>(source), iid, dispid, args);
        Deliver();
    }
    static lmf::EventArg Exception(qint32 number) {
        return lmf::EventArg(lmf::LmfPtr<lmf::LmfUnknown>(lmf::MakeException(number).shared()));
    }
    QStringList Texts(const QString& call) const {
        QStringList lines;
        for (const auto& c : callback.CallsOf(call))
            lines.append(c.args.join(QString()));
        return lines;
    }
    QStringList ReportLines() const {
        QStringList lines;
        for (const auto& c : callback.CallsOf(QStringLiteral("OnReportDataAvailable")))
            lines.append(c.args.join(QString()).split(QLatin1Char('|')));
        return lines;
    }
    // The event interfaces joined or left, in order.
    QStringList Advised(const QString& kind) const {
        QStringList iids;
        for (const QString& entry : sim->Log())
            if (entry.startsWith(kind + QLatin1Char(' ')))
                iids.append(entry.section(QLatin1Char(' '), 1));
        return iids;
    }
    static QStringList Iids(const QList<lmf::IID>& list) {
        QStringList iids;
        for (const lmf::IID& iid : list)
            iids.append(iid.toString(QUuid::WithBraces));
        return iids;
    }
    // How many sinks each of the start-up's connections now has at its source.
    static QList<int> SinksAtSources(const std::vector<LmfEventConnections::Connection>& made) {
        QList<int> counts;
        for (const auto& connection : made) {
            const auto source =
                std::dynamic_pointer_cast<lmf::ConnectionPointContainer>(connection.source.lock());
            counts.append(source ? source->ConnectionCount(connection.iid) : -1);
        }
        return counts;
    }

    PumpingCallBack callback;
    std::unique_ptr<RuvavLMFLowLevel> driver;
    std::shared_ptr<lmf::SimTracker> sim;
};
