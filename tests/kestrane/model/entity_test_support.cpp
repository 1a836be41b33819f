/*
 * Builds the expected bytes of cell and entity records, and implements two registered entity
 * classes and a sample profile that holds one of each. The cell helpers share CellName for the
 * common start and append only their value. In both classes copy construction, MakeNewCopy and the
 * virtual assignment all end in the typed assignment, so that is the place to extend when a member
 * is added.
 */
#include "entity_test_support.h"

#include "kestrane/model/entityrecord.h"

// The class and base named here fill the run-time class that FromName and IsKindOf work with, so
// the base must match the one in the class declaration. Objects are created through the default
// constructor.
IMPLEMENT_SERIAL(TestPointAcquisition, MAcquisition, 0)
IMPLEMENT_SERIAL(TestSendOperation, MOperation, 0)

ByteBuilder& CellName(ByteBuilder& bytes, const QString& name) {
    // The second zero is already the version of the value part, so callers append the bare value.
    // The result refers to the caller's builder, which must outlive its use.
    return bytes.Byte(0).String(name).Byte(0);
}

QByteArray IntCell(const QString& name, int value) {
    ByteBuilder bytes;
    return CellName(bytes, name).Int32(value);
}

QByteArray BoolCell(const QString& name, bool value) {
    // A bool takes four bytes in the record, as an integer of 1 or 0.
    return IntCell(name, value ? 1 : 0);
}

QByteArray DoubleCell(const QString& name, double value) {
    ByteBuilder bytes;
    return CellName(bytes, name).Double(value);
}

QByteArray ComboCell(const QString& name, int selected, int type) {
    ByteBuilder bytes;
    return CellName(bytes, name).Int32(selected).Int32(type);
}

QByteArray EntityPart(const QString& typeName, const QString& name) {
    return ByteBuilder().Byte(0).String(typeName).String(name);
}

TestPointAcquisition::TestPointAcquisition()
    : measureTime(QStringLiteral("Measure Time (Sec)"), 2.0) {
    ++live;
    SetTypeName(QStringLiteral("Test Point"));
    name = QStringLiteral("Test Point");
    m_imageIndex = 0;
    m_acmode = 0;
}

// Delegating first counts the object in live, which the destructor will lower again, and then the
// typed assignment replaces the defaults. Without the delegation each copy would leave the count
// one too low.
TestPointAcquisition::TestPointAcquisition(const TestPointAcquisition& other)
    : TestPointAcquisition() {
    *this = other;
}

TestPointAcquisition::~TestPointAcquisition() {
    --live;
}

TestPointAcquisition& TestPointAcquisition::operator=(const TestPointAcquisition& other) {
    MAcquisition::operator=(other);
    measureTime = other.measureTime;
    return *this;
}

TestPointAcquisition& TestPointAcquisition::operator=(const MEntity& other) {
    // SourceOf throws for an unsuitable class before anything is written. Its result has the
    // derived type, so the inner assignment picks the typed overload and does not call this one
    // again.
    return *this = SourceOf<TestPointAcquisition>(other);
}

TestPointAcquisition* TestPointAcquisition::MakeNew() const {
    return new TestPointAcquisition;
}

TestPointAcquisition* TestPointAcquisition::MakeNewCopy() const {
    return new TestPointAcquisition(*this);
}

void TestPointAcquisition::SerializeRecord(EntityRecord& record) {
    // The inherited part comes first, and this class's version byte and cell follow; the order is
    // the record layout.
    MAcquisition::SerializeRecord(record);
    record.Version(0);
    record.Cell(measureTime);
}

TestSendOperation::TestSendOperation() {
    ++live;
    SetTypeName(QStringLiteral("Test Send"));
    name = QStringLiteral("Test Send");
    m_imageIndex = 0;
    m_sendPoints = true;
}

TestSendOperation::TestSendOperation(const TestSendOperation& other) : TestSendOperation() {
    *this = other;
}

TestSendOperation::~TestSendOperation() {
    --live;
}

TestSendOperation& TestSendOperation::operator=(const TestSendOperation& other) {
    // The class adds no members, so the base assignment is the whole copy.
    MOperation::operator=(other);
    return *this;
}

TestSendOperation& TestSendOperation::operator=(const MEntity& other) {
    return *this = SourceOf<TestSendOperation>(other);
}

TestSendOperation* TestSendOperation::MakeNew() const {
    return new TestSendOperation;
}

TestSendOperation* TestSendOperation::MakeNewCopy() const {
    return new TestSendOperation(*this);
}

// Part names derive from the argument: "P" gives "P target", "P points" and "P send".
std::unique_ptr<MProfile> MakeSampleProfile(const QString& name) {
    auto profile = std::make_unique<MProfile>();
    profile->name = name;
    auto target = std::make_unique<MTarget>();
    target->name = name + QStringLiteral(" target");
    target->probeRadius = 0.01;
    target->reflector->name = QStringLiteral("0.5in SMR");
    auto acquisition = std::make_unique<TestPointAcquisition>();
    acquisition->name = name + QStringLiteral(" points");
    acquisition->samplesPerPt.SetValue(25);
    acquisition->measureTime.SetValue(1.5);
    auto operation = std::make_unique<TestSendOperation>();
    operation->name = name + QStringLiteral(" send");
    operation->lockedRadius.SetValue(0.001);
    // The parts are filled in before this point because ownership passes to the profile here. They
    // are added in the order target, acquisition, operation.
    profile->AddPart(std::move(target));
    profile->AddPart(std::move(acquisition));
    profile->AddPart(std::move(operation));
    profile->SetImageIndex(2);
    profile->SetIterations(3);
    return profile;
}
