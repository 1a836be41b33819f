#pragma once
// The two-station IFM check: two fixed points measured from two stations of
// the tracker. A wrong home distance adds the same error d to every IFM
// distance, so the d that makes both stations see the same point-to-point
// distance corrects the home distance.
#include "kestrane/checks/checkdialog.h"
#include "ulvo/isosystem.h"
#include "ulvo/vector.h"

#include <array>

class IFMcheck_cal;

// One equation in d: the point-to-point distance seen from station 1 minus
// the one seen from station 2, after adding d to every measured distance.
class IFMSystem : public IsoSystem {
public:
    // Observations of point 1 and 2 from station 1, then of the same two
    // from station 2: distance (metres), azimuth and elevation (degrees).
    explicit IFMSystem(const std::array<Vector, 4>& observations);

    void Residuals(const std::vector<double>& parameters, std::vector<double>& residuals) override;
    double Residual(double d) const;

private:
    std::array<Vector, 4> m_points; // Cartesian
    std::array<Vector, 4> m_units;  // along each line of sight
};

class DIFMTwoStation : public CheckDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 150;
    static constexpr int IDC_POINT1 = 1029; // to 1032 for points 2 to 4
    static constexpr int IDC_OLD = 1053;
    static constexpr int IDC_NEW = 1001;
    static constexpr int IDC_DELTA = 1002;
    static constexpr int IDC_UNIT = 1099;
    static constexpr int IDC_COMPUTE = 1014;
    static constexpr int IDC_HOME = 1008;
    static constexpr int IDC_CLOSURE = 1048;
    static constexpr int kPoints = 4;

    DIFMTwoStation(TrackerWrapper* wrapper, UBProcessor* processor, IFMcheck_cal* check,
                   QWidget* parent = nullptr);
    ~DIFMTwoStation() override;

    void OnPoint(int index);
    void OnCompute();

    double GetNewDistance() const { return m_newDistance; }
    double GetDelta() const { return m_delta; }
    bool IsComputed() const { return m_computed; }
    const std::array<Vector, kPoints>& Observations() const { return m_observations; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    IFMcheck_cal* Check() const;
    void ShowDistances();

    std::array<Vector, kPoints> m_observations;
    std::array<bool, kPoints> m_measured{};
    bool m_computed = false;
    double m_oldDistance;
    double m_newDistance;
    double m_delta = 0.0;
};
