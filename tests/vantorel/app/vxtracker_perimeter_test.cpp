// Scans within host boundaries with the program on the logging simulator and
// the host emulator over loopback: the refusals by reflector, set and
// template, the perimeters the host names for a profile, and the wait for a
// request that stays open.
#include "hostrequesttestkit.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/msendops.h"
#include "support/virtualclock.h"

using namespace apptest;

namespace {

const QString kTriangle = QStringLiteral("[[100,0,0],[100,10,0],[100,10,10]]");

class PerimeterScanTest : public HostRequestTest {
protected:
    // Waits for the completion the host did not number.
    int UnsolicitedCompletion(qsizetype before) {
        EXPECT_TRUE(PumpUntil(
            [&] { return host->Sent(QStringLiteral("VXIPMeasurementDone")).size() > before; }));
        return host->Sent(QStringLiteral("VXIPMeasurementDone"))
            .last()
            .value(QStringLiteral("code"))
            .toInt();
    }
};

TEST_F(PerimeterScanTest, AScanWithinAPerimeterIsRefusedForItsReason) {
    struct Case {
        const char* what;
        bool surface;
        QString set;
        QString line;
    };
    const QList<Case> cases = {
        {"no surface", false, "mmP5", "Current Target is not a Surface"},
        {"a short set", true, "mP5",
         "Named Parameter Set MUST be either 'mmPxxLxx', 'inPxxLxx', 'mmPxxLxxGSWxx', or "
         "'inPxxLxxGSWxx' for Area Scan, or\n'mmPxxLWxx', 'inPxxLWxx', 'mmPxxLWxxLtoLxx', or "
         "'inPxxLWxxLtoLxx' for Line Scan.\nLength of xx's must be valid for the scanner."},
        {"an area set that does not parse", true, "inPxGSW2",
         "Named Parameter Set MUST be either 'mmPxxGSWxx', 'inPxxGSWxx', 'mmPxx', or 'inPxx'. "
         "Length of xxx's does not matter but must be valid for the scanner. GSWxx can be left "
         "off if you don't want to change growShrinkWidth."},
        {"no line scan that sends points", true, "mmP5LW2P",
         "Could not find a valid Line Scan definition."},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        AddProfile(QStringLiteral("Area Template"), std::make_unique<MAreaScan>(),
                   std::make_unique<MSendCloudPts>());
        RemoveProfilesOfTypes(QStringLiteral("Line Scan"), QStringLiteral("Send Points"));
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(QStringLiteral("Area Template"), reply));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            MakeActiveReflectorASurface(c.surface);
            const Outcome outcome =
                Request(QStringLiteral("VXIPMPScanWithinPerimeter collection=\"C\" group=\"G\" "
                                       "parameterSet=\"%1\" closed=true boundary=%2")
                            .arg(c.set, kTriangle),
                        true);
            EXPECT_EQ(outcome.completion, QStringLiteral("MeasurementDone 3"));
            EXPECT_EQ(LastReport(), QStringList{c.line});
            EXPECT_TRUE(host->Sent(QStringLiteral("VXIPInstReportItem"))
                            .last()
                            .value(QStringLiteral("title"))
                            .toString()
                            .startsWith(QStringLiteral("MP Scan Within Perimeter Command Failed")));
            // The names of the request reached the main dialog.
            EXPECT_EQ(Tracker().GetCollectionName(), QStringLiteral("C"));
            EXPECT_EQ(Tracker().GetGroupName(), QStringLiteral("G"));
        }
        // Perimeters the host sends unasked, without a profile, are a scan
        // within them under the first one's set and names.
        MakeActiveReflectorASurface(false);
        const qsizetype before = host->Sent(QStringLiteral("VXIPMeasurementDone")).size();
        QString error;
        EXPECT_TRUE(
            host->sim->Send(QStringLiteral("VXIPRequestPerimeters perimeters=[{\"name\":\"mmP5\","
                                           "\"collection\":\"C2\",\"group\":\"G2\",\"points\":%1}]")
                                .arg(kTriangle),
                            &error))
            << error.toStdString();
        EXPECT_EQ(UnsolicitedCompletion(before), 3);
        EXPECT_EQ(LastReport(), QStringList{QStringLiteral("Current Target is not a Surface")});
        EXPECT_EQ(Tracker().GetCollectionName(), QStringLiteral("C2"));
        EXPECT_EQ(Tracker().GetGroupName(), QStringLiteral("G2"));
    });
}

TEST_F(PerimeterScanTest, ABusyTrackerIsGivenFiveSecondsThenTheScanIsRefused) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim().busy = true;
        VirtualClock clock(100);
        clock.onTick = [this](quint32) { host->sim->SendHeartbeat(); };
        const quint32 start = clock.Now();
        const int number = SendRequest(
            QStringLiteral("VXIPMPScanWithinPerimeter parameterSet=\"mmP5\" boundary=%1")
                .arg(kTriangle));
        // The virtual clock runs a second per idle pass: the bound is for a
        // host emulator slow to deliver, not for the request.
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }, 36000.0));
        EXPECT_EQ(CompletionOf(number), QStringLiteral("MeasurementDone 3"));
        EXPECT_EQ(LastReport(), QStringList{QStringLiteral("Instrument is busy")});
        EXPECT_GE(clock.Now() - start, 5000u);
        EXPECT_LT(clock.Now() - start, 60000u);
    });
}

TEST_F(PerimeterScanTest, TheHostsPerimetersForAProfileMakeAndEditIt) {
    const QString perimeters =
        QStringLiteral("perimeters=[{\"name\":\"mmP5GSW2\",\"collection\":\"C\",\"group\":\"G\","
                       "\"points\":%1,\"closed\":true},"
                       "{\"name\":\"ignored\",\"points\":%1,\"closed\":false}]")
            .arg(kTriangle);
    struct Case {
        const char* what;
        QString profile;
        bool create;
        int code;
        QString line;
    };
    const QList<Case> cases = {
        {"made", "Edge", true, 2, {}},
        {"made twice", "Edge", true, 3, "Profile already exists"},
        {"edited", "Edge", false, 2, {}},
        {"edited but missing", "Rim", false, 3, "Profile does not exist"},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        AddProfile(QStringLiteral("Area Template"), std::make_unique<MAreaScan>(),
                   std::make_unique<MSendCloudPts>());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const qsizetype before = host->Sent(QStringLiteral("VXIPMeasurementDone")).size();
            QString error;
            EXPECT_TRUE(host->sim->Send(QStringLiteral("VXIPRequestPerimeters %1 "
                                                       "profileName=\"%2\" create=%3")
                                            .arg(perimeters, c.profile)
                                            .arg(c.create ? "true" : "false"),
                                        &error))
                << error.toStdString();
            EXPECT_EQ(UnsolicitedCompletion(before), c.code);
            if (!c.line.isEmpty()) {
                EXPECT_EQ(LastReport(), QStringList{c.line});
            }
        }
        // Made from the template under a name of its own, current, and
        // edited twice: two perimeters each time, the first region's
        // spacing and width from the set.
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.FindProfile(QStringLiteral("Edge")), 0);
        EXPECT_EQ(store.GetCurrentProfileName(), QStringLiteral("Edge"));
        const MAcquisition& edited =
            *store.profiles[store.FindProfile(QStringLiteral("Edge"))]->GetAc();
        EXPECT_EQ(edited.name, QStringLiteral("Area Scan Edge"));
        EXPECT_EQ(edited.scanRegions.GetRegionCount(), 4);
        EXPECT_DOUBLE_EQ(edited.scanRegions.GetRegion(0).pointSpacing, 0.005);
        EXPECT_DOUBLE_EQ(edited.scanRegions.GetRegion(0).growShrinkWidth, 0.002);
        const int stored = store.FindAcquisition(QStringLiteral("Area Scan Edge"));
        ASSERT_GE(stored, 0);
        EXPECT_EQ(store.acquisitions[stored]->scanRegions.GetRegionCount(), 4);
        // The template keeps its own regions.
        EXPECT_EQ(store.profiles[store.FindProfile(QStringLiteral("Area Template"))]
                      ->GetAc()
                      ->scanRegions.GetRegionCount(),
                  0);
    });
}

TEST_F(PerimeterScanTest, ARequestStillOpenAfterTheLongWaitEndsWith3) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        VirtualClock clock(1000);
        clock.onTick = [this](quint32) { host->sim->SendHeartbeat(); };
        // A request that stays open while its handler waits far longer than
        // the long wait, which runs meanwhile.
        quint32 started = 0;
        quint32 ended = 0;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!Tracker().IsRequestPending())
                return;
            watch.stop();
            started = clock.Now();
            Tracker().WaitForPendingRequest();
            ended = clock.Now();
        });
        watch.start();
        const int number = SendRequest(QStringLiteral(
            "VXIPMPConfigureAndMeasure wait=true measure=false measuringTime=100000"));
        // The virtual clock runs a second per idle pass: the bound is for a
        // host emulator slow to deliver, not for the request.
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }, 36000.0));
        EXPECT_GE(ended - started, quint32(VXTracker::kPendingWaitSeconds * 1000));
        EXPECT_LE(ended - started, quint32(VXTracker::kPendingWaitSeconds * 1000) + 2000);
        EXPECT_FALSE(Tracker().IsRequestPending());
        EXPECT_EQ(CompletionOf(number), QStringLiteral("MeasurementDone 3"));
    });
}

} // namespace
