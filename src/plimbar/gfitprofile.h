#pragma once
// Fit profiles: the settings a geometry fit runs with, held by operations,
// by the fits and by the program's store (GFitProfileWrapper). One class per
// geometry; the base class serves operations that fit nothing.
//
// Lengths are inches, as the fits take them.
#include "framework/object.h"

#include <QString>
#include <memory>

class CArchive;
class QWidget;

// Fit types: the kinds of GFitProfileWrapper::AddProfile, the profile types
// and the fit geometry kinds of the operations share these numbers.
enum GFitType : int {
    GFitNone = -1,
    GFitCircle = 0,
    GFitCylinder = 1,
    GFitPlane = 2,
    GFitSphere = 3,
    GFitParaboloid = 5,
    GFitLine = 7,
};

class GFitProfile : public CObject {
    DECLARE_SERIAL(GFitProfile)
public:
    // Where the probe touched the feature: the profile's integer setting.
    // Inside: in a hole, bore or cup, or on the focus side of a paraboloid;
    // the surface lies beyond the probe centre, away from the centre or axis.
    // Outside: on a pin, ball or shaft, or on a paraboloid's back. No offset:
    // the points are the surface (a reflector centre on the feature). A plane
    // compensates towards its far side in both Inside and Outside; a line
    // takes no compensation.
    enum OffsetMode { OffsetInside = 0, OffsetOutside = 1, OffsetNone = 2 };

    GFitProfile();
    GFitProfile(const GFitProfile& other) = default;
    ~GFitProfile() override = default;
    // Copies every setting that both classes have: all of them between
    // profiles of one class, the common ones otherwise. The selected flag is
    // the store's and stays.
    GFitProfile& operator=(const GFitProfile& other);

    virtual int GetProfileType() const { return GFitNone; }
    bool isCompatible(int fitType) const {
        return fitType != GFitNone && fitType == GetProfileType();
    }

    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    // Largest fit RMS accepted without asking, inches.
    double GetTolerance() const { return m_tolerance; }
    // Negative or non-finite values are refused.
    bool SetTolerance(double inches);
    bool GetMakecardinalpts() const { return m_makeCardinalPts; }
    void SetMakecardinalpts(bool on) { m_makeCardinalPts = on; }
    bool GetMakeoffsetpts() const { return m_makeOffsetPts; }
    void SetMakeoffsetpts(bool on) { m_makeOffsetPts = on; }
    bool GetMakegeometry() const { return m_makeGeometry; }
    void SetMakegeometry(bool on) { m_makeGeometry = on; }
    int GetOffsetMode() const { return m_offsetMode; }
    // Values outside OffsetMode are refused.
    bool SetOffsetMode(int mode);
    // Non-zero: operations that use a profile of this name share its
    // settings, so editing one offers to change the others.
    int GetShared() const { return m_shared; }
    void SetShared(int shared) { m_shared = shared; }
    // The store's selection among the profiles of one fit type.
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }

    // The settings dialog (DFitProfileDlg) for the profile's class; an empty
    // caption shows the profile's own, an empty prompt none. Edits apply
    // only on OK. Answers 1 when the operator accepted, 0 otherwise.
    int PopSettingsDlg(const QString& caption, const QString& prompt, QWidget* parent);

    // Record: see docs/plimbar-records.md. Loading is all or nothing.
    void Serialize(CArchive& ar) override;

protected:
    GFitProfile(const QString& name, bool makeCardinalPts, bool makeGeometry, int offsetMode);

    // Copies the settings of other that this class has; each class adds its
    // own after its base's.
    virtual void CopySettings(const GFitProfile& other);
    // Each class writes and reads its base's part first, then its own
    // version byte and fields.
    virtual void StoreRecord(CArchive& ar) const;
    virtual void LoadRecord(CArchive& ar);

private:
    QString m_name;
    double m_tolerance = 0.01;
    bool m_makeCardinalPts = true;
    bool m_makeOffsetPts = false;
    bool m_makeGeometry = false;
    int m_offsetMode = OffsetOutside;
    int m_shared = 0;
    bool m_selected = false;
};

class GFPlaneProfile : public GFitProfile {
    DECLARE_SERIAL(GFPlaneProfile)
public:
    GFPlaneProfile();
    GFPlaneProfile(const GFPlaneProfile& other) = default;
    GFPlaneProfile& operator=(const GFPlaneProfile& other);
    int GetProfileType() const override { return GFitPlane; }

protected:
    void StoreRecord(CArchive& ar) const override;
    void LoadRecord(CArchive& ar) override;
};

class GFCircProfile : public GFitProfile {
    DECLARE_SERIAL(GFCircProfile)
public:
    // Which plane the circle lies in: the plane fitted to its own points, or
    // a plane the points were projected onto (named by the plane reference;
    // empty for none).
    enum PlaneMode { PlaneFitted = 0, PlaneProjected = 1 };

    GFCircProfile();
    GFCircProfile(const GFCircProfile& other) = default;
    GFCircProfile& operator=(const GFCircProfile& other);
    int GetProfileType() const override { return GFitCircle; }

    int GetPlaneMode() const { return m_planeMode; }
    bool SetPlaneMode(int mode);
    const QString& GetPlaneReference() const { return m_planeReference; }
    void SetPlaneReference(const QString& reference) { m_planeReference = reference; }

protected:
    void CopySettings(const GFitProfile& other) override;
    void StoreRecord(CArchive& ar) const override;
    void LoadRecord(CArchive& ar) override;

private:
    int m_planeMode = PlaneFitted;
    QString m_planeReference;
};

class GFSphereProfile : public GFitProfile {
    DECLARE_SERIAL(GFSphereProfile)
public:
    GFSphereProfile();
    GFSphereProfile(const GFSphereProfile& other) = default;
    GFSphereProfile& operator=(const GFSphereProfile& other);
    int GetProfileType() const override { return GFitSphere; }

    // A locked radius (inches, of the surface) is held instead of fitted.
    bool GetLockRadius() const { return m_lockRadius; }
    void SetLockRadius(bool lock) { m_lockRadius = lock; }
    double GetLockRadiusValue() const { return m_lockRadiusValue; }
    // Values that are not positive and finite are refused.
    bool SetLockRadiusValue(double inches);

protected:
    void CopySettings(const GFitProfile& other) override;
    void StoreRecord(CArchive& ar) const override;
    void LoadRecord(CArchive& ar) override;

private:
    bool m_lockRadius = false;
    double m_lockRadiusValue = 0.25;
};

class GFCylProfile : public GFitProfile {
    DECLARE_SERIAL(GFCylProfile)
public:
    GFCylProfile();
    GFCylProfile(const GFCylProfile& other) = default;
    GFCylProfile& operator=(const GFCylProfile& other);
    int GetProfileType() const override { return GFitCylinder; }

protected:
    void StoreRecord(CArchive& ar) const override;
    void LoadRecord(CArchive& ar) override;
};

class GFParaboloidProfile : public GFitProfile {
    DECLARE_SERIAL(GFParaboloidProfile)
public:
    GFParaboloidProfile();
    GFParaboloidProfile(const GFParaboloidProfile& other) = default;
    GFParaboloidProfile& operator=(const GFParaboloidProfile& other);
    int GetProfileType() const override { return GFitParaboloid; }

protected:
    void StoreRecord(CArchive& ar) const override;
    void LoadRecord(CArchive& ar) override;
};

class GFLineProfile : public GFitProfile {
    DECLARE_SERIAL(GFLineProfile)
public:
    GFLineProfile();
    GFLineProfile(const GFLineProfile& other) = default;
    GFLineProfile& operator=(const GFLineProfile& other);
    int GetProfileType() const override { return GFitLine; }

protected:
    void StoreRecord(CArchive& ar) const override;
    void LoadRecord(CArchive& ar) override;
};

// A new profile of the fit type with that type's defaults, or null for a
// number that is no fit type. The caller owns it.
GFitProfile* CreateFitProfile(int fitType);
// A profile of the same class with every setting of the original.
std::unique_ptr<GFitProfile> CloneFitProfile(const GFitProfile& profile);
