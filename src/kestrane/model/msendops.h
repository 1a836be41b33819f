#pragma once
// Operations that pass what is measured on to the host: points, updates,
// clouds, frames or frame updates, or only poll; and auto-proximity, which
// sends points and updates while the host measures by proximity.
#include "kestrane/model/moperation.h"

class MSendPoints : public MOperation {
    DECLARE_SERIAL(MSendPoints)
public:
    MSendPoints();
    MSendPoints(const MSendPoints& other);
    ~MSendPoints() override;

    // The operation's part only.
    MSendPoints& operator=(const MSendPoints& other);
    MSendPoints& operator=(const MEntity& other) override;
    MSendPoints* MakeNew() const override;
    MSendPoints* MakeNewCopy() const override;

    bool IsSendPointsOp() override { return true; }
    // The record is the operation's: no part and no version byte of its own.
};

class MSendUpdates : public MOperation {
    DECLARE_SERIAL(MSendUpdates)
public:
    MSendUpdates();
    MSendUpdates(const MSendUpdates& other);
    ~MSendUpdates() override;

    // The operation's part only.
    MSendUpdates& operator=(const MSendUpdates& other);
    MSendUpdates& operator=(const MEntity& other) override;
    MSendUpdates* MakeNew() const override;
    MSendUpdates* MakeNewCopy() const override;
    // The record is the operation's: no part and no version byte of its own.
};

class MSendCloudPts : public MOperation {
    DECLARE_SERIAL(MSendCloudPts)
public:
    MSendCloudPts();
    MSendCloudPts(const MSendCloudPts& other);
    ~MSendCloudPts() override;

    // The operation's part, then "Buffer Size".
    MSendCloudPts& operator=(const MSendCloudPts& other);
    MSendCloudPts& operator=(const MEntity& other) override;
    MSendCloudPts* MakeNew() const override;
    MSendCloudPts* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

protected:
    void SerializeRecord(EntityRecord& record) override;
};

class MSendFrames : public MOperation {
    DECLARE_SERIAL(MSendFrames)
public:
    MSendFrames();
    MSendFrames(const MSendFrames& other);
    ~MSendFrames() override;

    // The operation's part only ("Frames To Send " with its options).
    MSendFrames& operator=(const MSendFrames& other);
    MSendFrames& operator=(const MEntity& other) override;
    MSendFrames* MakeNew() const override;
    MSendFrames* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;
    // The record is the operation's: no part and no version byte of its own.
};

class MSendFrameUpdates : public MOperation {
    DECLARE_SERIAL(MSendFrameUpdates)
public:
    MSendFrameUpdates();
    MSendFrameUpdates(const MSendFrameUpdates& other);
    ~MSendFrameUpdates() override;

    // The operation's part only ("Frames To Send " with its options).
    MSendFrameUpdates& operator=(const MSendFrameUpdates& other);
    MSendFrameUpdates& operator=(const MEntity& other) override;
    MSendFrameUpdates* MakeNew() const override;
    MSendFrameUpdates* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;
    // The record is the operation's: no part and no version byte of its own.
};

class MPoll : public MOperation {
    DECLARE_SERIAL(MPoll)
public:
    MPoll();
    MPoll(const MPoll& other);
    ~MPoll() override;

    // The operation's part only.
    MPoll& operator=(const MPoll& other);
    MPoll& operator=(const MEntity& other) override;
    MPoll* MakeNew() const override;
    MPoll* MakeNewCopy() const override;
    // The record is the operation's: no part and no version byte of its own.
};

class MAutoProximity : public MOperation {
    DECLARE_SERIAL(MAutoProximity)
public:
    MAutoProximity();
    MAutoProximity(const MAutoProximity& other);
    ~MAutoProximity() override;

    // The operation's part only.
    MAutoProximity& operator=(const MAutoProximity& other);
    MAutoProximity& operator=(const MEntity& other) override;
    MAutoProximity* MakeNew() const override;
    MAutoProximity* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

protected:
    // A lone version byte.
    void SerializeRecord(EntityRecord& record) override;
};
