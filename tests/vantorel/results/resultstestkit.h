#pragma once
// What the result processor's tests share: the application's links with a
// profile store holding one active target, the recording instrument
// (optionally connected to the host emulator over loopback), and helpers that
// hand the processor points the way the tracker service does.
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "hostsim.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/trackerwrapperlink.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtarget.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/notificationobject.h"
#include "support/pumpuntil.h"
#include "support/vantorel/recordingtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/recordinglinks.h"
#include "vantorel/results/tkrubprocessor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include <ostream>

// Lists of texts print as their texts in failure messages.
inline void PrintTo(const QList<QString>& texts, std::ostream* os) {
    *os << '"' << texts.join(QStringLiteral("\", \"")).toStdString() << '"';
}

namespace resultstest {

// Metres per inch, the other way round.
inline constexpr double kInch = 0.0254;

// The wrapper side a processor asks whether the active target is 6D.
class SixDWrapper : public TrackerWrapperLink {
public:
    bool sixD = false;
    bool IsActiveTarget6D() override { return sixD; }
    bool ShowRMSInMonitor(double) override { return true; }
};

class ResultsTest : public ::testing::Test {
protected:
    ResultsTest() {
        app.store = &store;
        app.dialog = &dialog;
        app.instrument = &tracker;
        MTarget target;
        target.name = QStringLiteral("T1");
        target.probeRadius = 0.5 * kInch;
        target.extraPlanarOffset = 0.25 * kInch;
        target.lateralOffset = 0.125 * kInch;
        target.reflector->radius = 0.0;
        store.AddTarget(target);
        store.targets[0]->active = true;
    }

    // One discrete point: one sample (distance m, angles degrees), with a
    // rotation for a 6D target.
    bool Point(TkrUBProcessor& processor, const Vector& dhv, const Vector& rotation = {},
               bool site = false, const QString& note = {}) {
        const bool sixD = rotation.Length() > 0.0;
        wrapper.sixD = sixD;
        processor.SetTrackerWrapper(&wrapper);
        if (sixD)
            processor.GetTkrDataSet().AddPt(dhv, rotation.x, rotation.y, rotation.z, -1.0);
        else
            processor.GetTkrDataSet().AddPt(dhv, -1.0);
        Vector xyz;
        Vector polar;
        double rms = 0.0;
        Vector rot;
        int rejected = 0;
        return processor.ProcessDiscretePt(1e9, xyz, polar, rms, rot, rejected, false, 3.0, site,
                                           false, false, note);
    }

    bool ControllerPoint(TkrUBProcessor& processor, const Vector& dhv, const Vector& rotation,
                         double rms, const QString& note, const QString& extraNote,
                         bool site = false) {
        if (rotation.Length() > 0.0)
            processor.GetTkrDataSet().AddPt(dhv, rotation.x, rotation.y, rotation.z, -1.0);
        else
            processor.GetTkrDataSet().AddPt(dhv, -1.0);
        Vector xyz;
        Vector polar;
        Vector rot;
        return processor.ProcessDiscretePtSampledOnController(1e9, rms, note, extraNote, xyz, polar,
                                                              rot, site, false);
    }

    // The host emulator on a free loopback port with the recording
    // instrument signed on; its packets arrive as JSON objects.
    void ConnectHost() {
        HostSimOptions options;
        options.code = 214;
        options.collection = QStringLiteral("Part A");
        options.json = true;
        options.timeoutSeconds = 5.0;
        host = std::make_unique<HostSim>(options, [this](const QString& line) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            if (object.value(QStringLiteral("dir")).toString() == QStringLiteral("in"))
                received << object;
        });
        QString error;
        ASSERT_TRUE(host->Listen(&error)) << error.toStdString();
        tracker.m_hostAddress = QStringLiteral("127.0.0.1");
        tracker.m_port = host->Port();
        ASSERT_TRUE(tracker.ConnectToVX());
        ASSERT_TRUE(tracker.ActivateInstQuickSock());
        ASSERT_TRUE(PumpUntil([this] { return host->IsReady(); }));
    }

    // The packets of a class the host has received so far, waiting for at
    // least count of them.
    QList<QJsonObject> Received(const QString& className, int count) {
        const auto collect = [&] {
            QList<QJsonObject> found;
            for (const QJsonObject& object : received)
                if (object.value(QStringLiteral("class")).toString() == className)
                    found << object.value(QStringLiteral("fields")).toObject();
            return found;
        };
        PumpUntil([&] { return collect().size() >= count; });
        return collect();
    }

    // The store's current profile becomes one that measures single points
    // with an operation of the class.
    template <class Op> void UseProfileWith() {
        MProfile profile;
        profile.name = QStringLiteral("Current");
        profile.AddPart(std::make_unique<MTarget>());
        profile.AddPart(std::make_unique<MSinglePt>());
        profile.AddPart(std::make_unique<Op>());
        store.AddProfile(profile);
        QString message;
        ASSERT_TRUE(store.SetMeasureProfileByName(QStringLiteral("Current"), message));
    }

    // Measures two points (three samples each, taken here) on the tracker
    // service's simulated tracker, results going through the operation;
    // press runs once while the process measures and is not paused, and the
    // progress dialog's pause button resumes the process after each point.
    // True when press ran.
    bool MeasureTwoPointsAndPress(TkrUserBox& box, MOperation& operation,
                                  TkrProcessEndState& endState,
                                  const std::function<void()>& press) {
        MSinglePt acquisition;
        acquisition.sampleOnController.SetValue(false);
        acquisition.samplesPerPt.SetValue(3);
        acquisition.points.SetValue(2);
        bool pressed = false;
        int resumes = 0;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            NotificationObject* process =
                box.GetTrackerWrapper()->GetProcessManager()->GetProcess();
            if (!process)
                return;
            if (process->IsPaused() && process->GetDialog()) {
                if (++resumes > 20 || !process->GetDialog()->ClickButton(DProg::IDC_PAUSE))
                    process->GetDialog()->ClickButton(IDCANCEL);
                return;
            }
            // As an operator could: once the dialog has started the process.
            if (!pressed && box.IsMeasuring() && process->HasBegun()) {
                pressed = true;
                press();
            }
        });
        timer.start();
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        endState.ProcessEndCode = -1;
        box.DoMeasurement(&acquisition, &processor, endState, 0);
        return pressed;
    }

    MessageBoxScript boxes;
    RecordingApp app;
    RecordingDlg dialog;
    RecordingTracker tracker;
    MeasProfileWrapper store;
    SixDWrapper wrapper;
    std::unique_ptr<HostSim> host;
    QList<QJsonObject> received;
};

} // namespace resultstest
