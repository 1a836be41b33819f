#pragma once
// The settings of one fit profile: RMS tolerance, the probe's side, what the
// fit makes, the shared marking, and the plane of a circle profile or the
// locked radius of a sphere profile. Works on a copy of the profile; after
// OK the caller takes the copy back. Lengths are shown in the display units
// of GFitProfileWrapper::SetLinearDisplayUnits.
#include "framework/ui/dialog.h"

#include <memory>

class GFitProfile;

class DFitProfileDlg : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3101 };
    enum {
        IDC_PROFILE_NAME = 3111,
        IDC_PROMPT = 3112,
        IDC_TOLERANCE = 3113,
        IDC_OFFSET_MODE = 3114,
        IDC_MAKE_CARDINAL = 3115,
        IDC_MAKE_OFFSET = 3116,
        IDC_MAKE_GEOMETRY = 3117,
        IDC_SHARED = 3118,
        IDC_LOCK_RADIUS = 3119,
        IDC_LOCK_RADIUS_VALUE = 3120,
        IDC_PLANE_MODE = 3121,
        IDC_PLANE_REFERENCE = 3122,
    };

    // An empty caption shows the profile's own, an empty prompt none.
    DFitProfileDlg(const GFitProfile& profile, const QString& caption, const QString& prompt,
                   QWidget* parent = nullptr);
    ~DFitProfileDlg() override;

    // The edited copy; holds the operator's values after OK.
    const GFitProfile& Profile() const { return *m_profile; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    std::unique_ptr<GFitProfile> m_profile;
    double m_perInch;
};
