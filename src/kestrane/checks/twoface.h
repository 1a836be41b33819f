#pragma once
// The two-face check: the same target measured in front and back face. Both
// Cartesian results are turned back into distance and angles, so their
// differences are the instrument's two-face errors.
#include "framework/object.h"
#include "kestrane/checks/opcheck.h"
#include "ulvo/vector.h"

#include <QString>

// One two-face observation.
class TwoFaceData : public CObject {
    DECLARE_DYNAMIC(TwoFaceData)
public:
    TwoFaceData() = default;
    TwoFaceData(const TwoFaceData& other) = default;
    TwoFaceData& operator=(const TwoFaceData& other) = default;
    ~TwoFaceData() override = default;

    // Polar delta = face 2 polar - face 1 polar, its azimuth taken into
    // (-180, 180] so a target near azimuth 0 does not show a full turn;
    // Cartesian delta = face 2 point - face 1 point.
    void ComputeDeltas();
    double AzimuthDifference() const { return polarDelta.y; }
    double ElevationDifference() const { return polarDelta.z; }

    QString name;
    bool use = true;
    Vector face1Polar; // distance (inches), azimuth, elevation (degrees)
    Vector face2Polar;
    Vector face1Point; // metres
    Vector face2Point;
    Vector polarDelta;
    Vector cartesianDelta; // metres
    bool azimuthOverThreshold = false;
    bool azimuthInWarningBand = false;
    bool elevationOverThreshold = false;
    bool elevationInWarningBand = false;
    bool deltasComputed = false;
};

class TwoFace : public OpCheck {
    DECLARE_SERIAL(TwoFace)
public:
    static constexpr double kDefaultThreshold = 0.01;   // degrees
    static constexpr double kDefaultWarningBand = 10.0; // percent

    // No tracker service: the form an archive creates, with the default
    // threshold and band until its record is read.
    TwoFace();
    // The first acquisition is named "TwoFace Acquisition".
    explicit TwoFace(TrackerWrapper* wrapper);
    ~TwoFace() override;

    // The check's record, a version byte (0) read and ignored, the
    // threshold and the warning band.
    void Serialize(CArchive& ar) override;

    // The two-face dialog with the check's threshold and band; OK keeps the
    // dialog's two values in the check.
    bool RunCheck(UBProcessor* processor) override;
    // One observation at the current position without a dialog: true when
    // it was taken and both differences are within the threshold.
    bool OpCheckHere();

    // Measures the target in this face and the other one and returns to
    // this face; the operator is told why when it fails.
    bool TakeObservation(TwoFaceData& observation);
    // Both differences within the threshold, magnitudes compared; the
    // warning band plays no part.
    bool IsWithinThreshold(const TwoFaceData& observation) const;

    double threshold = kDefaultThreshold;     // degrees
    double warningBand = kDefaultWarningBand; // percent of the threshold

private:
    // One discrete point with the working copy: the polar form of the
    // Cartesian result and the point in metres.
    bool MeasureFace(const CheckPointCopy& copy, Vector& polar, Vector& point);
};
