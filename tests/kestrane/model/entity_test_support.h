#pragma once
// Byte builders for entity and cell records, and small registered entity
// classes that stand for the concrete acquisitions and operations: each has
// a cell of its own, copies itself and counts its live objects, so tests
// can follow copies, replacements and what a failed load leaves behind.
#include "kestrane/model/macquisition.h"
#include "kestrane/model/mentity.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"
#include "support/kestrane/reflector_bytes.h"

#include <memory>

// Cell records: the name part, then the value part, each with version 0.
ByteBuilder& CellName(ByteBuilder& bytes, const QString& name);
QByteArray IntCell(const QString& name, int value);
QByteArray BoolCell(const QString& name, bool value);
QByteArray DoubleCell(const QString& name, double value);
QByteArray ComboCell(const QString& name, int selected, int type);

// The MEntity part of a record.
QByteArray EntityPart(const QString& typeName, const QString& name);

class TestPointAcquisition : public MAcquisition {
    DECLARE_SERIAL(TestPointAcquisition)
public:
    TestPointAcquisition();
    TestPointAcquisition(const TestPointAcquisition& other);
    ~TestPointAcquisition() override;

    TestPointAcquisition& operator=(const TestPointAcquisition& other);
    TestPointAcquisition& operator=(const MEntity& other) override;
    TestPointAcquisition* MakeNew() const override;
    TestPointAcquisition* MakeNewCopy() const override;

    MParamDouble measureTime;
    static inline int live = 0;

protected:
    // The acquisition's record, then version 0 and "Measure Time (Sec)".
    void SerializeRecord(EntityRecord& record) override;
};

class TestSendOperation : public MOperation {
    DECLARE_SERIAL(TestSendOperation)
public:
    TestSendOperation();
    TestSendOperation(const TestSendOperation& other);
    ~TestSendOperation() override;

    TestSendOperation& operator=(const TestSendOperation& other);
    TestSendOperation& operator=(const MEntity& other) override;
    TestSendOperation* MakeNew() const override;
    TestSendOperation* MakeNewCopy() const override;

    static inline int live = 0;
};

// A profile with a target, a test acquisition and a test operation, each
// with values away from their defaults.
std::unique_ptr<MProfile> MakeSampleProfile(const QString& name);
