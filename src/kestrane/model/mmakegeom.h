#pragma once
// Geometry makers: operations that keep the measured points and fit a
// geometry to them with a fit profile of their own (Getfp). MMakeGeom holds
// what they share; each subclass fits one geometry.
#include "kestrane/model/moperation.h"

class MMakeGeom : public MOperation {
    DECLARE_SERIAL(MMakeGeom)
public:
    MMakeGeom();
    MMakeGeom(const MMakeGeom& other);
    ~MMakeGeom() override;

    // The operation's part, the make and send cells, "RMS Rejection Tol.",
    // the fit profile button, the fit geometry kind and the image index;
    // the send-points flag follows "Send Meas'd Points".
    MMakeGeom& operator=(const MMakeGeom& other);
    MMakeGeom& operator=(const MEntity& other) override;
    MMakeGeom* MakeNew() const override;
    MMakeGeom* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;

protected:
    // The names, picture, fit geometry kind, fit profile caption and
    // cardinal-points name of one geometry maker.
    void SetMaker(const QString& typeName, const QString& entityName, int imageIndex,
                  int fitGeometryKind, const char* profileCaption, const char* cardinalName);

    void SerializeRecord(EntityRecord& record) override;
};

class MMakePlane : public MMakeGeom {
    DECLARE_SERIAL(MMakePlane)
public:
    MMakePlane();
    MMakePlane(const MMakePlane& other);
    ~MMakePlane() override;

    // The geometry maker's part, the projection plane and the plane profile.
    MMakePlane& operator=(const MMakePlane& other);
    MMakePlane& operator=(const MEntity& other) override;
    MMakePlane* MakeNew() const override;
    MMakePlane* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    void SetNamesForTranslation() override;

    GFitProfile& Getfp() override { return planeProfile; }
    // The plane profile's settings dialog; its answer.
    int PopFitParamsDlg() override;

    GFPlaneProfile planeProfile;

protected:
    // The geometry maker's record, then the profile's; no version byte.
    void SerializeRecord(EntityRecord& record) override;
};

class MMakeCircle : public MMakeGeom {
    DECLARE_SERIAL(MMakeCircle)
public:
    MMakeCircle();
    MMakeCircle(const MMakeCircle& other);
    ~MMakeCircle() override;

    // The geometry maker's part, the projection plane and the circle profile.
    MMakeCircle& operator=(const MMakeCircle& other);
    MMakeCircle& operator=(const MEntity& other) override;
    MMakeCircle* MakeNew() const override;
    MMakeCircle* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    GFitProfile& Getfp() override { return circleProfile; }
    // The circle profile's settings dialog; its answer.
    int PopFitParamsDlg() override;

    GFCircProfile circleProfile;

protected:
    // The geometry maker's record, then the profile's; no version byte.
    void SerializeRecord(EntityRecord& record) override;
};

class MMakeSphere : public MMakeGeom {
    DECLARE_SERIAL(MMakeSphere)
public:
    MMakeSphere();
    MMakeSphere(const MMakeSphere& other);
    ~MMakeSphere() override;

    // The geometry maker's part and the sphere profile.
    MMakeSphere& operator=(const MMakeSphere& other);
    MMakeSphere& operator=(const MEntity& other) override;
    MMakeSphere* MakeNew() const override;
    MMakeSphere* MakeNewCopy() const override;
    void SetNamesForTranslation() override;

    GFitProfile& Getfp() override { return sphereProfile; }
    // The sphere profile's settings dialog; its answer.
    int PopFitParamsDlg() override;

    // Into the sphere profile.
    void SetLockRadius(const bool& lock) { sphereProfile.SetLockRadius(lock); }
    // The radius in metres, as every entity holds lengths; the profile of
    // the fitting library keeps it in inches. False, and the radius
    // unchanged, unless the value is positive and finite.
    bool SetLockRadiusValue(const double& metres);

    GFSphereProfile sphereProfile;

protected:
    // The geometry maker's record, then the profile's; no version byte.
    void SerializeRecord(EntityRecord& record) override;
};

class MMakeCylinder : public MMakeGeom {
    DECLARE_SERIAL(MMakeCylinder)
public:
    MMakeCylinder();
    MMakeCylinder(const MMakeCylinder& other);
    ~MMakeCylinder() override;

    // The geometry maker's part and the cylinder profile.
    MMakeCylinder& operator=(const MMakeCylinder& other);
    MMakeCylinder& operator=(const MEntity& other) override;
    MMakeCylinder* MakeNew() const override;
    MMakeCylinder* MakeNewCopy() const override;
    void SetNamesForTranslation() override;

    GFitProfile& Getfp() override { return cylinderProfile; }
    // The cylinder profile's settings dialog; its answer.
    int PopFitParamsDlg() override;

    GFCylProfile cylinderProfile;

protected:
    // The geometry maker's record, then the profile's; no version byte.
    void SerializeRecord(EntityRecord& record) override;
};

class MMakeParaboloid : public MMakeGeom {
    DECLARE_SERIAL(MMakeParaboloid)
public:
    MMakeParaboloid();
    MMakeParaboloid(const MMakeParaboloid& other);
    ~MMakeParaboloid() override;

    // The geometry maker's part and the paraboloid profile.
    MMakeParaboloid& operator=(const MMakeParaboloid& other);
    MMakeParaboloid& operator=(const MEntity& other) override;
    MMakeParaboloid* MakeNew() const override;
    MMakeParaboloid* MakeNewCopy() const override;
    void SetNamesForTranslation() override;

    GFitProfile& Getfp() override { return paraboloidProfile; }
    // The paraboloid profile's settings dialog; its answer.
    int PopFitParamsDlg() override;

    GFParaboloidProfile paraboloidProfile;

protected:
    // The geometry maker's record, then the profile's; no version byte.
    void SerializeRecord(EntityRecord& record) override;
};

class MMakeLine : public MMakeGeom {
    DECLARE_SERIAL(MMakeLine)
public:
    MMakeLine();
    MMakeLine(const MMakeLine& other);
    ~MMakeLine() override;

    // The geometry maker's part and the line profile.
    MMakeLine& operator=(const MMakeLine& other);
    MMakeLine& operator=(const MEntity& other) override;
    MMakeLine* MakeNew() const override;
    MMakeLine* MakeNewCopy() const override;
    void SetNamesForTranslation() override;

    GFitProfile& Getfp() override { return lineProfile; }
    // The line profile's settings dialog; its answer.
    int PopFitParamsDlg() override;

    GFLineProfile lineProfile;

protected:
    // The geometry maker's record, then the profile's; no version byte.
    void SerializeRecord(EntityRecord& record) override;
};
