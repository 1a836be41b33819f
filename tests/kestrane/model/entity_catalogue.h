#pragma once
// A catalogue of every concrete acquisition and operation for table-driven
// tests: each class's cells and embedded objects reached by member, its
// record laid out field by field, and what its copy carries. Records are
// rebuilt here from the cells' and objects' own records, so a test can
// compare an entity's record with the layout and read back old versions.
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "support/kestrane/reflector_bytes.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using CellRef = std::function<MParam&(MEntity&)>;

template <class E, class C> CellRef Cell(C E::*member) {
    return [member](MEntity& entity) -> MParam& { return static_cast<E&>(entity).*member; };
}

// An embedded object (a measurement-library object, a frame, a fit
// profile): its bare record and a change that shows in that record.
struct EmbeddedRef {
    std::function<const void*(MEntity&)> address;
    std::function<QByteArray(MEntity&)> bytes;
    std::function<void(MEntity&)> touch;
};

void TouchObject(CObject& object);
void TouchTransform(Transform& transform);

template <class E, class O> EmbeddedRef Embedded(O E::*member) {
    EmbeddedRef ref;
    ref.address = [member](MEntity& entity) -> const void* {
        return &(static_cast<E&>(entity).*member);
    };
    ref.bytes = [member](MEntity& entity) {
        O& object = static_cast<E&>(entity).*member;
        return StoreRecord(object);
    };
    ref.touch = [member](MEntity& entity) {
        O& object = static_cast<E&>(entity).*member;
        if constexpr (std::is_same_v<O, Transform>)
            TouchTransform(object);
        else
            TouchObject(object);
    };
    return ref;
}

// One field of a record part.
struct RecordField {
    enum Kind { Version, CellField, ObjectField, Plain } kind = Plain;
    BYTE version = 0;          // Version: the version this build writes
    int since = 0;             // present when the part's version is at least this
    bool onlyVersion0 = false; // present only in parts of version 0
    CellRef cell;
    EmbeddedRef object;
    std::function<QByteArray(MEntity&)> plain;
};
using RecordPart = QList<RecordField>;

RecordField V(BYTE version);
RecordField C(CellRef cell, int since = 0);
RecordField CV0(CellRef cell);
RecordField O(EmbeddedRef object, int since = 0);

struct EntityClass {
    const CRuntimeClass* runtimeClass = nullptr;
    // The cells and embedded objects the class adds, in declaration order.
    QList<CellRef> ownCells;
    QList<EmbeddedRef> ownObjects;
    // Every part after the MEntity part, base classes first.
    QList<RecordPart> record;
    // What a copy leaves at the class's default, and what its assignment
    // sets from other values rather than copying.
    QList<CellRef> notCopied;
    QList<CellRef> derivedOnCopy;
    // Embedded objects a copy carries (the base's frames always).
    QList<EmbeddedRef> copiedObjects;
};

const QList<EntityClass>& AcquisitionClasses();
const QList<EntityClass>& OperationClasses();
QList<EntityClass> AllEntityClasses();
const EntityClass& ClassOf(const MEntity& entity);
QString NameOf(const EntityClass& entityClass);
std::unique_ptr<MEntity> Create(const EntityClass& entityClass);

// Every cell and embedded object of the entity, base first.
QList<MParam*> CellsOf(MEntity& entity);
QList<EmbeddedRef> ObjectsOf(const MEntity& entity);
// "Kind name = value" in a form that shows every stored part of the cell.
QString CellDump(const MParam& cell);
QStringList CellDumps(MEntity& entity);
QList<QByteArray> ObjectDumps(MEntity& entity);
// Type name, name, picture and mode or fit kind, then the loop flag or the
// kind flags (SendPoints first) and the probe fields.
QStringList FieldDumps(MEntity& entity);

// The fields a copy or a loaded record of the source shows: the source's,
// with a geometry maker's send-points flag following "Send Meas'd Points".
QStringList ExpectedFields(MEntity& source);

// Changes a cell's stored parts: name, value, combo type, button label.
void TouchCell(MParam& cell);
// Touches every cell, every embedded object and the names.
void TouchAll(MEntity& entity);
// Touches the cells and objects the record stores, then takes the entity's
// own copy of itself, so the values agree with the class's copy rules.
std::unique_ptr<MEntity> StoredTouched(const EntityClass& entityClass);

// The record the layout gives for the entity's values; part partIndex
// (into EntityClass::record) written with version instead of its own.
QByteArray LayoutRecord(MEntity& entity, const EntityClass& entityClass, int partIndex = -1,
                        int version = -1);
// Indexes into CellsOf of the cells that layout record holds.
QList<int> CellsInRecord(MEntity& entity, const EntityClass& entityClass, int partIndex = -1,
                         int version = -1);
QList<int> ObjectsInRecord(MEntity& entity, const EntityClass& entityClass, int partIndex = -1,
                           int version = -1);
// Indexes into CellsOf.
QList<int> IndexesOf(MEntity& entity, const QList<CellRef>& cells);
