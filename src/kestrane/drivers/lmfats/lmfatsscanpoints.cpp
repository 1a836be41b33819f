// The points of the ATS-L's and ATS's controller scans as they arrive:
// kept within the scan's distance window, cut into stripes and regions,
// and kept as records of the point set or as coloured stripe points.
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "ulvo/hostlink/packets_measurement.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace lmf;

namespace {

constexpr double kInchesPerMetre = 39.37007874015748;
// The second scan value that reads full red.
constexpr double kFullRedValue = 0.15;
// The first scan value's range; its logarithm spans the grey scale.
constexpr double kLeastFirstValue = 1e-05;
constexpr double kMostFirstValue = 0.001;
constexpr double kFirstValueLogOffset = 12.0;
constexpr double kFirstValueLogSpan = 5.0;

} // namespace

VXIPScanStripePointE57 LmfAtsDriverBase::ScanStripePoint(const Vector& dhv, double first,
                                                         double second) {
    const Vector xyz = dhv.RTPtoXYZ() * kInchesPerMetre;
    VXIPScanStripePointE57 point;
    point.x = xyz.x;
    point.y = xyz.y;
    point.z = xyz.z;
    point.red = BYTE(std::min(255.0, std::abs(second) * 255.0 / kFullRedValue));
    const double c = std::clamp(first, kLeastFirstValue, kMostFirstValue);
    const int grey =
        std::min(255, int((std::log(c) + kFirstValueLogOffset) * 255.0 / kFirstValueLogSpan));
    point.green = BYTE(grey);
    point.blue = BYTE(grey);
    return point;
}

bool LmfAtsDriverBase::TakeScanPoints(const LmfPtr<LmfMeasurementResults>& results) {
    const bool areaMode = m_bAreaScanActive;
    if (!areaMode && !m_bLineScanActive && !m_bRingScanActive)
        return false;
    auto& stripes = m_pStripeCloud->stripes;
    const auto nextStripe = [&] {
        if (!stripes.empty()) {
            SetScanStripeSensorPose(stripes.back());
            FlushScanBuffers();
        }
        stripes.emplace_back();
    };
    const auto separator = [this] {
        VXIPCloud empty;
        OnScannerMeasurementForVX(empty, true);
    };
    // A cloud's points and stripe changes are taken whole under the scan
    // lock, so that a flush never sees half a batch: one lock a batch, not
    // one a point.
    std::optional<CriticalSectionLock> cloudLock;
    if (m_bScanSendsCloud)
        cloudLock.emplace(*m_pScanLock);
    if (m_bScanSendsCloud && stripes.empty())
        stripes.emplace_back();
    std::int64_t lastIndex = -1;
    Vector last;
    for (qint32 i = 0; i < results->Count(); ++i) {
        const auto point = results->Item(i).Query<LmfStreamResult3D>();
        if (!point)
            continue;
        const LmfPtr<LmfPosition> position = point->Position();
        const double distance = position->Distance()->Value();
        if (distance < m_scanMinDistance || distance > m_scanMaxDistance)
            continue;
        const LmfPtr<LmfScanPointInfo> info = point->ScanInfo();
        const qint32 stripe = info->StripeNumber();
        const qint32 region = info->RegionNumber();
        if (areaMode) {
            if (stripe > m_scanStripeIndex || region > m_scanRegionIndex) {
                m_scanStripeIndex = stripe;
                if (m_bScanSendsCloud)
                    nextStripe();
            }
            if (region > m_scanRegionIndex) {
                m_scanStripeIndex = 0;
                m_scanRegionIndex = region;
                if (m_bScanSeparateClouds)
                    separator();
            }
        } else {
            // The controller numbers a line scan's first stripe 0: each of its
            // points announces the separate cloud.
            if (m_scanStripeIndex == 0 && m_bScanSeparateClouds)
                separator();
            if (stripe > m_scanStripeIndex) {
                m_scanStripeIndex = stripe;
                if (m_bScanSendsCloud)
                    nextStripe();
            }
        }
        const Vector dhv(distance, 360.0 - position->HorizontalAngle()->Value(),
                         position->VerticalAngle()->Value());
        if (m_bScanSendsCloud) {
            stripes.back().points.push_back(
                ScanStripePoint(dhv, info->FirstValue()->Value(), info->SecondValue()->Value()));
        } else {
            lastIndex = dataReady.AddPt(dhv, 0.0);
            last = dhv;
        }
    }
    // A cloud's stripes go at the next stripe, the flush or the scan's end.
    if (lastIndex < 0)
        return true;
    if (m_bDeliverDirectly) {
        DeliverLmfPointBuffer(true);
        dataReady.Clear();
    } else {
        m_pMessenger->PostMessage(LmfAtsWindowsMessenger::kDeliverPoints);
    }
    lastGoodPosition = last;
    return true;
}
