#pragma once
// The drivers of each row with the row's simulated tracker attached, on a
// virtual clock, for their controller scans and the scan shapes on the
// controller; a host that places the tracker in its world, holds the scan
// shapes of its current acquisition and keeps every cloud it is sent.
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "lmfatsfixture.h"
#include "lmfatsplacedhost.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"
#include "support/kestrane/unitsguard.h"
#include "support/lmf/lmftestkit.h"
#include "ulvo/transform.h"

#include <vector>

class ScanHost : public LmfAtsPlacedHost {
public:
    struct Sent {
        QString kind; // "points" or "stripes"
        std::size_t count;
        bool flag;
        std::vector<VXIPScanStripeE57> stripes;
    };

    bool selectAnswer = true;
    bool takeAnswer = true;
    ScanRegions currentRegions;
    ScanPolyLines currentLines;
    QList<ScanRegions> takenRegions;
    QList<ScanPolyLines> takenLines;
    QList<Sent> sent;
    // Runs as the prompt line changes.
    std::function<void(const QString&)> onPrompt;

    void SetPromptText(const QString& text) override {
        if (onPrompt)
            onPrompt(text);
        RecordingCallBack::SetPromptText(text);
    }
    bool SelectMeasureProfileByName(const QString& name, QString& message) override {
        RecordingCallBack::SelectMeasureProfileByName(name, message);
        return selectAnswer;
    }
    bool GetCurrentScanRegions(ScanRegions& regions) override {
        RecordingCallBack::GetCurrentScanRegions(regions);
        regions = currentRegions;
        return true;
    }
    bool SetCurrentScanRegions(const ScanRegions& regions) override {
        RecordingCallBack::SetCurrentScanRegions(regions);
        takenRegions.append(regions);
        return takeAnswer;
    }
    bool GetCurrentScanLines(ScanPolyLines& lines) override {
        RecordingCallBack::GetCurrentScanLines(lines);
        lines = currentLines;
        return true;
    }
    bool SetCurrentScanLines(const ScanPolyLines& lines) override {
        RecordingCallBack::SetCurrentScanLines(lines);
        takenLines.append(lines);
        return takeAnswer;
    }
    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool flag) override {
        RecordingCallBack::OnScannerMeasurementForVX(cloud, flag);
        sent.append({QStringLiteral("points"), cloud.GetPointCount(), flag, {}});
    }
    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes, bool flag) override {
        RecordingCallBack::OnLineScannerMeasurementE57ForVX(stripes, flag);
        sent.append({QStringLiteral("stripes"), stripes.stripes.size(), flag, stripes.stripes});
    }
};

class LmfAtsScanTest : public lmf::test::LmfSimFixture,
                       public ::testing::WithParamInterface<LmfAtsDriverRow> {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        Units::toolBarModeOn = false;
        // The tracker stands 100 in out along x and 50 in up, turned 30
        // degrees about z, in the host's world.
        host.tkrToWorld.SetRotation(Vector(0, 0, 1), 30.0);
        host.tkrToWorld.SetTranslation(100.0, 0.0, 50.0);
        driver = GetParam().make(&host);
        sim = lmf::SimTracker::Find(QString::fromLatin1(GetParam().simulator));
        tracker = ConnectInDriverUnits(QString::fromLatin1(GetParam().simulator));
        driver->m_pLmfTracker = tracker;
        Settle();
    }
    void TearDown() override {
        driver.reset();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        Units::toolBarModeOn = false;
        LmfSimFixture::TearDown();
    }
    // A new driver on a fresh tracker, for the next case.
    void Fresh() {
        TearDown();
        host.calls.clear();
        host.handOffs.clear();
        host.sent.clear();
        host.takenRegions.clear();
        host.takenLines.clear();
        host.withoutHardware = false;
        host.selectAnswer = host.takeAnswer = true;
        host.onPrompt = nullptr;
        SetUp();
    }
    // The driver started on its simulated tracker, so that the tracker's
    // events reach it.
    void StartOnSimulator() {
        driver->m_pLmfTracker = nullptr;
        driver->SetRunInSimulation();
        ASSERT_TRUE(driver->StartTracker());
        Deliver();
        tracker = driver->m_pLmfTracker;
    }
    void Settle() {
        host.calls.clear();
        host.handOffs.clear();
        host.sent.clear();
        sim->ClearLog();
        AppLog::TakeRecentLines();
    }
    static void Deliver() {
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }

    // The world point (inches) the tracker sees at its angles (degrees) and
    // distance (metres).
    Vector World(double hz, double v, double metres) const {
        Vector xyz;
        LmfAtsDriverBase::LmfSphericalToHostXYZ(Vector(hz, v, metres), &xyz);
        return host.tkrToWorld * xyz;
    }
    // The world points of a square of corners at the distance, around the
    // direction (hz, v).
    VectorArray Square(double hz, double v, double metres, int corners = 4) const {
        VectorArray points;
        const double at[][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < corners; ++i)
            points.Add(World(hz + at[i][0], v + at[i][1], metres));
        return points;
    }
    static ScanPerimeter& AddPerimeter(ScanRegion& region, const VectorArray& points) {
        ScanPerimeter& perimeter = region.AddPerimeter();
        perimeter.points = points;
        return perimeter;
    }
    static PolyLine& AddLine(PolyLines& group, const VectorArray& points) {
        PolyLine& line = group.AddLine();
        line.points = points;
        return line;
    }

    // The controller's profiles of the scans.
    lmf::LmfPtr<lmf::LmfScanRegions> ControllerRegions() const {
        return ProfileNamed(tracker, QStringLiteral("Area Scan"))
            .Query<lmf::LmfAreaScanProfile>()
            ->Regions();
    }
    lmf::LmfPtr<lmf::LmfScanLines> ControllerLines() const {
        return ProfileNamed(tracker, QStringLiteral("Line Scan"))
            .Query<lmf::LmfLineScanProfile>()
            ->Lines();
    }
    // The controller's regions as the point counts of their perimeters.
    QList<QList<int>> ControllerPerimeters() const {
        QList<QList<int>> regions;
        const auto list = ControllerRegions();
        for (int i = 0; i < list->Count(); ++i) {
            QList<int> perimeters;
            const auto items = list->Item(i)->Perimeters();
            for (int j = 0; j < items->Count(); ++j)
                perimeters.append(
                    items->Item(j).Query<lmf::LmfPerimeterPolygon>()->Points()->Count());
            regions.append(perimeters);
        }
        return regions;
    }
    // Adds a controller region with one perimeter of the points (degrees, metres).
    void AddControllerRegion(const QList<Vector>& hzVDistance) {
        const auto region = ControllerRegions()->Add();
        const auto perimeter = region->Perimeters()->Add();
        for (const Vector& p : hzVDistance)
            perimeter->Points()->Add(p.x, p.y, p.z);
    }

    QStringList LmfCalls(const QString& prefix) const { return SimCallsStartingWith(*sim, prefix); }
    QStringList Args(const char* name) const { return host.FirstArgsOf(QString::fromLatin1(name)); }
    QStringList ReportLines() const { return host.ReportLines(); }

    UnitsGuard units;
    MessageBoxScript boxes;
    ScanHost host;
    std::unique_ptr<LmfAtsDriverBase> driver;
    std::shared_ptr<lmf::SimTracker> sim;
    lmf::LmfPtr<lmf::LmfTracker> tracker;
};
