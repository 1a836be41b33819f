#pragma once
// Operations that work with auxiliary planes (the operation's plane
// members): single-point circles on an intersection plane, points
// projected onto a plane, points shifted along a plane's normal, and the
// point where three planes meet.
#include "kestrane/model/moperation.h"

class MSinglePointCircle : public MOperation {
    DECLARE_SERIAL(MSinglePointCircle)
public:
    MSinglePointCircle();
    MSinglePointCircle(const MSinglePointCircle& other);
    ~MSinglePointCircle() override;

    // The operation's part, then the single-point circle.
    MSinglePointCircle& operator=(const MSinglePointCircle& other);
    MSinglePointCircle& operator=(const MEntity& other) override;
    MSinglePointCircle* MakeNew() const override;
    MSinglePointCircle* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

protected:
    // The single-point circle's record stands before the version byte.
    void SerializeRecord(EntityRecord& record) override;
};

class MPlaneProjectionPoints : public MOperation {
    DECLARE_SERIAL(MPlaneProjectionPoints)
public:
    MPlaneProjectionPoints();
    MPlaneProjectionPoints(const MPlaneProjectionPoints& other);
    ~MPlaneProjectionPoints() override;

    // The operation's part, then the projection plane.
    MPlaneProjectionPoints& operator=(const MPlaneProjectionPoints& other);
    MPlaneProjectionPoints& operator=(const MEntity& other) override;
    MPlaneProjectionPoints* MakeNew() const override;
    MPlaneProjectionPoints* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

protected:
    // The projection plane's record stands before the version byte.
    void SerializeRecord(EntityRecord& record) override;
};

class MPlaneShiftPoints : public MOperation {
    DECLARE_SERIAL(MPlaneShiftPoints)
public:
    MPlaneShiftPoints();
    MPlaneShiftPoints(const MPlaneShiftPoints& other);
    ~MPlaneShiftPoints() override;

    // The operation's part, the shift plane and "Send Measured Pts.".
    MPlaneShiftPoints& operator=(const MPlaneShiftPoints& other);
    MPlaneShiftPoints& operator=(const MEntity& other) override;
    MPlaneShiftPoints* MakeNew() const override;
    MPlaneShiftPoints* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamBool sendMeasuredPts;

protected:
    // The shift plane, "Shift Value" and "Send Measured Pts." stand before
    // the version byte.
    void SerializeRecord(EntityRecord& record) override;
};

class M3PlanePoint : public MOperation {
    DECLARE_SERIAL(M3PlanePoint)
public:
    // Each of the three planes is fitted to measured points until the host
    // sends one.
    M3PlanePoint();
    M3PlanePoint(const M3PlanePoint& other);
    ~M3PlanePoint() override;

    // The operation's part, the three-plane flag and planes 1, 2 and 3.
    M3PlanePoint& operator=(const M3PlanePoint& other);
    M3PlanePoint& operator=(const MEntity& other) override;
    M3PlanePoint* MakeNew() const override;
    M3PlanePoint* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

protected:
    // The three planes' records stand before the version byte.
    void SerializeRecord(EntityRecord& record) override;
};
