#pragma once
// Shank points: a 6D probe's points corrected to where its shank meets the
// shank plane (the operation's shank point), on the plane's top surface or,
// through a plate of a thickness, its bottom surface.
#include "kestrane/model/moperation.h"

class MShankPoints : public MOperation {
    DECLARE_SERIAL(MShankPoints)
public:
    MShankPoints();
    MShankPoints(const MShankPoints& other);
    ~MShankPoints() override;

    // The operation's part, the shank flag, the shank point, "Override Shank
    // Rad" and "Shank Radius"; "Use Shank" is then set on. The
    // measured-under-material flag belongs to the class and is not copied.
    MShankPoints& operator=(const MShankPoints& other);
    MShankPoints& operator=(const MEntity& other) override;
    MShankPoints* MakeNew() const override;
    MShankPoints* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

    // The points lie under the material: the bottom surface is measured.
    bool MeasuredUnderMaterial() const { return m_measuredUnderMaterial; }

protected:
    // The shank point, "Override Shank Rad" and "Shank Radius" (both a
    // second time) stand before the version byte.
    void SerializeRecord(EntityRecord& record) override;

    bool m_measuredUnderMaterial = false;
};

class MShankPointsBottomSurface : public MShankPoints {
    DECLARE_SERIAL(MShankPointsBottomSurface)
public:
    // "Patch Shift" holds the plate's thickness and shows as "Thickness".
    MShankPointsBottomSurface();
    MShankPointsBottomSurface(const MShankPointsBottomSurface& other);
    ~MShankPointsBottomSurface() override;

    // The shank points' part only.
    MShankPointsBottomSurface& operator=(const MShankPointsBottomSurface& other);
    MShankPointsBottomSurface& operator=(const MEntity& other) override;
    MShankPointsBottomSurface* MakeNew() const override;
    MShankPointsBottomSurface* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

protected:
    // A lone version byte.
    void SerializeRecord(EntityRecord& record) override;
};
