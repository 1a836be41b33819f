#pragma once
// Automatic geometry: the operator sweeps a reflector over a feature without
// pressing anything. The scan's first samples are fitted; once a fit passes,
// every sample on the fitted surface is kept, and the first sample off it
// ends the acquisition and sends what was kept as one scan. The auto-sphere
// is the one concrete kind.
#include "kestrane/base/tkrdataset.h"
#include "kestrane/process/multiptno.h"
#include "ulvo/vector.h"

#include <memory>

class SphereFit;

class AutoGeomNO : public MultiPtNO {
public:
    ~AutoGeomNO() override;
    // The settings, the threshold and the minimum points; not the fit.
    void operator=(const NotificationObject& other) override;
    NotificationObject* MakeNewCopy() const override = 0;
    void InitDialog() override;
    bool Start() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnData(TkrDataSet& batch) override;
    bool ShowsStatusInRMSMonitor() override { return true; }

    // The spatial scan, then the wait until paused (true) or ended (false).
    bool StartScan();
    // Fits the geometry to the points; false when refused.
    virtual bool FitGeometry(const TkrDataSet& points) = 0;
    // Whether a sample lies on the fitted surface.
    virtual bool IsOnGeometry(const TkrData& sample) = 0;

    const TkrDataSet& GetFitSet() const { return m_fitSet; }
    bool IsFitted() const { return m_fitted; }
    double GetFitThreshold() const { return m_fitThreshold; }
    int GetMinimumFitPoints() const { return m_minFitPoints; }

protected:
    explicit AutoGeomNO(int minimumFitPoints = 25) : m_minFitPoints(minimumFitPoints) {}

    TkrDataSet m_fitSet;
    double m_fitThreshold = 0.001; // inches
    double m_planarOffset = 0.0;   // inches
    double m_radialOffset = 0.0;   // inches
    bool m_fitted = false;
    int m_minFitPoints;
};

class AutoSphereNO : public AutoGeomNO {
public:
    AutoSphereNO();
    ~AutoSphereNO() override;
    NotificationObject* MakeNewCopy() const override;
    // The sphere fit's profile from "Lock Radius" and "Lock Rad. Value".
    bool Start() override;
    // Refused when the fit fails or its RMS is above the threshold.
    bool FitGeometry(const TkrDataSet& points) override;
    // Within the threshold of the fitted sphere, the planar offset taken off.
    bool IsOnGeometry(const TkrData& sample) override;

    const Vector& GetCenter() const { return m_center; }
    double GetRadius() const { return m_radius; }

private:
    std::unique_ptr<SphereFit> m_sphereFit;
    Vector m_center;       // inches
    double m_radius = 0.5; // inches
};
