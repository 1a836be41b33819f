/*
 * Turns the class tables into lists, dumps, changes and expected records for any catalogued
 * entity. Members are reached through accessors applied to an entity: CellsOf and ObjectsOf list
 * the base members first, then those of the catalogued classes down to the entity's own, and the
 * InRecord functions return positions in those lists. LayoutRecord and the InRecord functions
 * share WalkLayout, so the bytes and the indexes follow the same version rules. The Touch
 * functions change values so that a lost or swapped field shows up in the dumps. The class index
 * keeps pointers into the lists from AcquisitionClasses and OperationClasses, which must therefore
 * stay alive and unchanged.
 */
#include "entity_catalogue.h"

#include "framework/grid/gridcell.h"
#include "ostwick/edgepoints.h"
#include "ostwick/geometrytrigger.h"
#include "ostwick/planeholder.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"
#include "ostwick/shiftplane.h"
#include "plimbar/gfitprofile.h"

#include <QHash>
#include <stdexcept>

// The version given here is what the part is written with, unless a caller of WalkLayout overrides
// that part.
RecordField V(BYTE version) {
    RecordField field;
    field.kind = RecordField::Version;
    field.version = version;
    return field;
}

// With since 2 the cell is absent from versions 0 and 1 and present from 2 on. This holds for
// fields after the version byte; those before it are present whatever since says.
RecordField C(CellRef cell, int since) {
    RecordField field;
    field.kind = RecordField::CellField;
    field.cell = std::move(cell);
    field.since = since;
    return field;
}

// Since stays at 0 but has no effect, because IsPresent looks at onlyVersion0 first.
RecordField CV0(CellRef cell) {
    RecordField field = C(std::move(cell));
    field.onlyVersion0 = true;
    return field;
}

RecordField O(EmbeddedRef object, int since) {
    RecordField field;
    field.kind = RecordField::ObjectField;
    field.object = std::move(object);
    field.since = since;
    return field;
}

// Returns a fresh list, so pointers to its elements last no longer than the result. ClassIndex
// therefore takes its addresses from the two source lists.
QList<EntityClass> AllEntityClasses() {
    return AcquisitionClasses() + OperationClasses();
}

namespace {

// Built once, on first use. Keys are runtime class addresses, so a lookup matches the exact class
// and does not fall back to a base class.
const QHash<const CRuntimeClass*, const EntityClass*>& ClassIndex() {
    static const QHash<const CRuntimeClass*, const EntityClass*> index = [] {
        QHash<const CRuntimeClass*, const EntityClass*> built;
        for (const EntityClass& c : AcquisitionClasses())
            built.insert(c.runtimeClass, &c);
        for (const EntityClass& c : OperationClasses())
            built.insert(c.runtimeClass, &c);
        return built;
    }();
    return index;
}

// The order fixes the indexes used across the catalogue: samplesPerPt is 0, stableRecovery is 8,
// and the first cell added by a subclass is 9. Inserting a cell here shifts the ones after it.
QList<CellRef> AcquisitionCells() {
    return {Cell(&MAcquisition::samplesPerPt),       Cell(&MAcquisition::points),
            Cell(&MAcquisition::delayBeforeMeas),    Cell(&MAcquisition::sampleRate),
            Cell(&MAcquisition::sampleOnController), Cell(&MAcquisition::startTrigger),
            Cell(&MAcquisition::stopTrigger),        Cell(&MAcquisition::pauseAtBeamBreak),
            Cell(&MAcquisition::stableRecovery)};
}

// Listed for any operation, whether or not its record stores them; CellsInRecord picks out the
// stored ones. They take indexes 0 to 23, so a subclass's own cells start at 24.
QList<CellRef> OperationCells() {
    return {Cell(&MOperation::showFitDialog),
            Cell(&MOperation::makeCardinalPts),
            Cell(&MOperation::makeGeometry),
            Cell(&MOperation::makeOffsetPts),
            Cell(&MOperation::sendMeasuredPoints),
            Cell(&MOperation::bufferSize),
            Cell(&MOperation::rmsRejectionTol),
            Cell(&MOperation::fitProfileButton),
            Cell(&MOperation::offsetFrameButton),
            Cell(&MOperation::framesToSend),
            Cell(&MOperation::intersectionPlaneButton),
            Cell(&MOperation::projectionPlaneButton),
            Cell(&MOperation::lockRadius),
            Cell(&MOperation::lockedRadius),
            Cell(&MOperation::shankPlaneButton),
            Cell(&MOperation::plane1Button),
            Cell(&MOperation::plane2Button),
            Cell(&MOperation::plane3Button),
            Cell(&MOperation::shiftPlaneButton),
            Cell(&MOperation::patchShift),
            Cell(&MOperation::shiftValue),
            Cell(&MOperation::useShank),
            Cell(&MOperation::overrideShankRad),
            Cell(&MOperation::shankRadius)};
}

// Four objects at indexes 0 to 3; subclass objects follow from 4.
QList<EmbeddedRef> AcquisitionObjects() {
    return {Embedded(&MAcquisition::geometryTrigger), Embedded(&MAcquisition::projectionPlane),
            Embedded(&MAcquisition::scanRegions), Embedded(&MAcquisition::scanPolyLines)};
}

// Eleven objects at indexes 0 to 10; subclass objects follow from 11.
QList<EmbeddedRef> OperationObjects() {
    return {Embedded(&MOperation::fitProfile),
            Embedded(&MOperation::referenceFrame),
            Embedded(&MOperation::measuredFrame),
            Embedded(&MOperation::offsetFrame),
            Embedded(&MOperation::singlePointCircle),
            Embedded(&MOperation::projectionPlane),
            Embedded(&MOperation::shankPoint),
            Embedded(&MOperation::plane1),
            Embedded(&MOperation::plane2),
            Embedded(&MOperation::plane3),
            Embedded(&MOperation::shiftPlane)};
}

// The catalogued classes from the base's first subclass down to the
// entity's class.
QList<const EntityClass*> ClassChain(const MEntity& entity) {
    QList<const EntityClass*> chain;
    // The walk runs from the derived class up to the root, and prepending turns it into base-first
    // order. Classes without a catalogue entry are skipped, not treated as errors.
    for (const CRuntimeClass* rc = entity.GetRuntimeClass(); rc; rc = rc->m_pBaseClass) {
        if (const EntityClass* c = ClassIndex().value(rc))
            chain.prepend(c);
    }
    return chain;
}

// Applies to fields that follow the version byte. A version 0 field vanishes from version 1 on,
// whatever its since value.
bool IsPresent(const RecordField& field, int partVersion) {
    if (field.onlyVersion0)
        return partVersion == 0;
    return partVersion >= field.since;
}

// Walks the layout, with the version each part is read at: the one written,
// or version for part partIndex.
template <class Visit>
void WalkLayout(const EntityClass& entityClass, int partIndex, int version, Visit&& visit) {
    // Take a part {C(a), V(2), C(b, 2), CV0(c)}. At version 2 it holds a, the version byte and b;
    // at 1, a and the byte; at 0, a, the byte and c. Absent fields are still visited, with present
    // false. A partIndex of -1 matches no part, so all keep their own versions.
    for (int p = 0; p < entityClass.record.size(); ++p) {
        const RecordPart& part = entityClass.record[p];
        // The version is found in a pass of its own, because fields ahead of the version byte are
        // visited with it too. A part without a version field is visited with 0.
        int partVersion = 0;
        for (const RecordField& field : part) {
            if (field.kind == RecordField::Version)
                partVersion = p == partIndex ? version : field.version;
        }
        // Fields before the version byte cannot depend on it and count as present. In a part
        // without a version field that covers the whole part, so since is ignored there.
        bool afterVersion = false;
        for (const RecordField& field : part) {
            if (field.kind == RecordField::Version) {
                afterVersion = true;
                visit(field, BYTE(partVersion), true);
                continue;
            }
            visit(field, BYTE(partVersion), !afterVersion || IsPresent(field, partVersion));
        }
    }
}

} // namespace

// Needs the exact class: an uncatalogued subclass of a catalogued class throws as well.
const EntityClass& ClassOf(const MEntity& entity) {
    const EntityClass* c = ClassIndex().value(entity.GetRuntimeClass());
    if (!c)
        throw std::invalid_argument("not a catalogued class");
    return *c;
}

QString NameOf(const EntityClass& entityClass) {
    return entityClass.runtimeClass->ClassName();
}

// The cast is unchecked, so the catalogued class must derive from MEntity. The caller owns the new
// object.
std::unique_ptr<MEntity> Create(const EntityClass& entityClass) {
    return std::unique_ptr<MEntity>(
        static_cast<MEntity*>(entityClass.runtimeClass->CreateObject()));
}

// An entity that is not an acquisition is taken to be an operation, and the accessors cast to that
// class without a check. The pointers lead into the entity and are valid only while it lives.
QList<MParam*> CellsOf(MEntity& entity) {
    QList<CellRef> refs =
        entity.IsKindOf(RUNTIME_CLASS(MAcquisition)) ? AcquisitionCells() : OperationCells();
    for (const EntityClass* c : ClassChain(entity))
        refs += c->ownCells;
    QList<MParam*> cells;
    for (const CellRef& ref : refs)
        cells << &ref(entity);
    return cells;
}

// Returns accessors rather than addresses, so the caller chooses whether to read the bytes, take
// the address or change the object.
QList<EmbeddedRef> ObjectsOf(const MEntity& entity) {
    QList<EmbeddedRef> refs =
        entity.IsKindOf(RUNTIME_CLASS(MAcquisition)) ? AcquisitionObjects() : OperationObjects();
    for (const EntityClass* c : ClassChain(entity))
        refs += c->ownObjects;
    return refs;
}

QString CellDump(const MParam& cell) {
    // Twelve significant digits hide rounding noise: 0.1 + 0.2 reads 0.3. A difference beyond the
    // twelfth digit does not show in a dump.
    const auto number = [](double value) { return QString::number(value, 'g', 12); };
    const QString name = cell.GetName();
    if (const auto* b = DynamicDowncast<MParamBool>(&cell))
        return QStringLiteral("Bool %1 = %2").arg(name, b->GetValue() ? "true" : "false");
    if (const auto* i = DynamicDowncast<MParamInt>(&cell))
        return QStringLiteral("Int %1 = %2").arg(name).arg(i->GetValue());
    // Tested ahead of the plain double, since a length that also passes as MParamDouble would lose
    // its unit in the dump.
    if (const auto* l = DynamicDowncast<MParamDoubleLength>(&cell))
        return QStringLiteral("Length %1 = %2 m").arg(name, number(l->GetValue()));
    if (const auto* d = DynamicDowncast<MParamDouble>(&cell))
        return QStringLiteral("Double %1 = %2").arg(name, number(d->GetValue()));
    if (const auto* c = DynamicDowncast<MParamCombo>(&cell))
        return QStringLiteral("Combo %1 = %2 of [%3], kind %4")
            .arg(name)
            .arg(c->GetValue())
            .arg(c->GetOptions().join(QLatin1Char('|')))
            .arg(c->GetType());
    // The order is turned round here: the label stands before the equals sign and the cell's name
    // after it.
    if (const auto* button = DynamicDowncast<MParamButton>(&cell))
        return QStringLiteral("Button %1 = %2").arg(button->GetLabel(), name);
    // A kind not handled above shows its name alone, so a change to its value would go unnoticed
    // in a comparison.
    return QStringLiteral("Cell %1").arg(name);
}

QStringList CellDumps(MEntity& entity) {
    QStringList dumps;
    for (const MParam* cell : CellsOf(entity))
        dumps << CellDump(*cell);
    return dumps;
}

// Same order as ObjectsOf, so indexes from ObjectsInRecord apply to this list too.
QList<QByteArray> ObjectDumps(MEntity& entity) {
    QList<QByteArray> dumps;
    for (const EmbeddedRef& ref : ObjectsOf(entity))
        dumps << ref.bytes(entity);
    return dumps;
}

QStringList FieldDumps(MEntity& entity) {
    // Positions matter, since ExpectedFields edits entry 3. For operations the entries are type
    // name, name, image and kind, flags, probe. Acquisitions stop after three.
    QStringList fields{QStringLiteral("type name %1").arg(entity.GetTypeName()),
                       QStringLiteral("name %1").arg(entity.name)};
    if (auto* a = DynamicDowncast<MAcquisition>(&entity)) {
        fields << QStringLiteral("image %1, mode %2, loop %3")
                      .arg(a->GetImageIndex())
                      .arg(a->GetAcmode())
                      .arg(a->loop);
        return fields;
    }
    auto& o = static_cast<MOperation&>(entity);
    fields
        << QStringLiteral("image %1, kind %2").arg(o.GetImageIndex()).arg(o.GetFitGeometryKind());
    QString flags = QStringLiteral("flags ");
    // Thirteen digits in this order. With just SendPoints and AutoProx set, the line reads "flags
    // 1000000100000".
    for (bool flag :
         {o.SendPoints(), o.SendUpdates(), o.SendCloudPts(), o.SendFrames(), o.SendFrameUpdates(),
          o.PollOnly(), o.NeedStoredData(), o.AutoProx(), o.IsSinglePointCircle(),
          o.IsPlaneProjection(), o.Is3PlanePoint(), o.IsPlaneShift(), o.IsShankMeas()})
        flags += flag ? QLatin1Char('1') : QLatin1Char('0');
    fields << flags;
    fields << QStringLiteral("probe %1, %2").arg(o.probeName).arg(o.probeRadius);
    return fields;
}

QStringList ExpectedFields(MEntity& source) {
    QStringList fields = FieldDumps(source);
    if (source.IsKindOf(CRuntimeClass::FromName(QStringLiteral("MMakeGeom")))) {
        const QString flags = QStringLiteral("flags ");
        QString& line = fields[3];
        // The character after the six of "flags " is the SendPoints digit. It is overwritten in
        // place from the cell's value, and the other twelve digits stay as the source gave them.
        line[flags.size()] = static_cast<MOperation&>(source).sendMeasuredPoints.GetValue()
                                 ? QLatin1Char('1')
                                 : QLatin1Char('0');
    }
    return fields;
}

// The name changes for any kind of cell, and then the value by kind. The constant added to a
// double moves a zero, which scaling alone would leave: 0 becomes 0.125 and 2 becomes 3.125.
void TouchCell(MParam& cell) {
    cell.SetName(cell.GetName() + QLatin1Char('\''));
    if (auto* b = DynamicDowncast<MParamBool>(&cell))
        b->SetValue(b->GetValue() ? 0 : 1);
    else if (auto* i = DynamicDowncast<MParamInt>(&cell))
        i->SetValue(i->GetValue() + 7);
    else if (auto* d = DynamicDowncast<MParamDouble>(&cell))
        d->SetValue(d->GetValue() * 1.5 + 0.125);
    else if (auto* c = DynamicDowncast<MParamCombo>(&cell)) {
        // The value wraps to stay a valid option: with three options, 2 becomes 0. With a single
        // option it stays at 0, and the change shows through the name and type. An empty option
        // list gives nothing to wrap by, so the value just rises by 1.
        const int options = int(c->GetOptions().size());
        c->SetValue(options > 0 ? (c->GetValue() + 1) % options : c->GetValue() + 1);
        c->SetType(c->GetType() + 3);
    } else if (auto* button = DynamicDowncast<MParamButton>(&cell))
        button->SetLabel(button->GetLabel() + QLatin1Char('\''));
}

// A different step on each axis makes swapped components visible: (0, 0, 0) becomes (1, -2, 0.5).
void TouchTransform(Transform& transform) {
    const Vector t = transform.GetTranslation();
    transform.SetTranslation(t.x + 1.0, t.y - 2.0, t.z + 0.5);
}

void TouchObject(CObject& object) {
    // Stands apart from the chain below, so a ShiftPlane goes on into it and must match a branch
    // there as well, or it reaches the throw.
    if (auto* shift = DynamicDowncast<ShiftPlane>(&object))
        shift->shiftValue += 0.25;
    if (auto* plane = DynamicDowncast<PlaneHolder>(&object)) {
        plane->fitToPoints = !plane->fitToPoints;
        plane->pointsNeeded += 2;
        plane->regenerate = !plane->regenerate;
        plane->SetHostPlaneName(plane->GetHostPlaneName() + QLatin1Char('\''));
    } else if (auto* edge = DynamicDowncast<EdgePoints>(&object)) {
        // The change is made to the contained plane, through the PlaneHolder branch.
        TouchObject(edge->plane);
    } else if (auto* regions = DynamicDowncast<ScanRegions>(&object)) {
        regions->AddRegion();
    } else if (auto* lines = DynamicDowncast<ScanPolyLines>(&object)) {
        lines->AddPolyLines();
    } else if (auto* trigger = DynamicDowncast<GeometryTrigger>(&object)) {
        trigger->unitFactor *= 2.0;
        trigger->unitName += QLatin1Char('\'');
    } else if (auto* frame = DynamicDowncast<VXIPGeomFrame>(&object)) {
        frame->name += QLatin1Char('\'');
        TouchTransform(frame->transform);
    } else if (auto* profile = DynamicDowncast<GFitProfile>(&object)) {
        profile->SetName(profile->GetName() + QLatin1Char('\''));
        // The added 0.001 makes a tolerance of 0 change too.
        profile->SetTolerance(profile->GetTolerance() * 2.0 + 0.001);
    } else {
        // Fails loudly, because an object left unchanged would let a test pass without checking
        // it.
        throw std::invalid_argument("no touch for this object class");
    }
}

// Includes cells and objects that the record does not store, so a reloaded entity need not match
// one touched here. StoredTouched serves that comparison.
void TouchAll(MEntity& entity) {
    entity.name += QLatin1Char('\'');
    entity.SetTypeName(entity.GetTypeName() + QLatin1Char('\''));
    for (MParam* cell : CellsOf(entity))
        TouchCell(*cell);
    for (const EmbeddedRef& ref : ObjectsOf(entity))
        ref.touch(entity);
    if (auto* a = DynamicDowncast<MAcquisition>(&entity))
        a->loop = !a->loop;
    if (auto* o = DynamicDowncast<MOperation>(&entity)) {
        o->probeName += QLatin1Char('\'');
        o->probeRadius += 0.75;
    }
}

// Unlike TouchAll, this leaves the loop flag and the probe fields alone, along with cells and
// objects outside the record.
std::unique_ptr<MEntity> StoredTouched(const EntityClass& entityClass) {
    std::unique_ptr<MEntity> entity = Create(entityClass);
    entity->name += QLatin1Char('\'');
    entity->SetTypeName(entity->GetTypeName() + QLatin1Char('\''));
    const QList<MParam*> cells = CellsOf(*entity);
    // The indexes are for the record at its own versions, as no part is overridden, so a cell kept
    // just for version 0 of a part with a later version is not touched.
    for (int index : CellsInRecord(*entity, entityClass))
        TouchCell(*cells[index]);
    const QList<EmbeddedRef> objects = ObjectsOf(*entity);
    for (int index : ObjectsInRecord(*entity, entityClass))
        objects[index].touch(*entity);
    // The copy is made while the touched entity still exists; that one is destroyed on return and
    // the caller owns the copy.
    return std::unique_ptr<MEntity>(entity->MakeNewCopy());
}

// Pass partIndex and version together. If part 1 has version 3, the call (1, 2) writes 2 for it
// and drops its fields with since 3. A part index with version left at -1 would write 255 and drop
// the fields after that byte.
QByteArray LayoutRecord(MEntity& entity, const EntityClass& entityClass, int partIndex,
                        int version) {
    ByteBuilder bytes;
    // EntityClass::record leaves out the MEntity part, so it is written here by hand. Part index 0
    // therefore means the first part after it, and this one cannot be overridden.
    bytes.Byte(0).String(entity.GetTypeName()).String(entity.name);
    WalkLayout(entityClass, partIndex, version,
               [&](const RecordField& field, BYTE partVersion, bool present) {
                   // An absent field adds no bytes and no padding, so the following fields move
                   // up.
                   if (!present)
                       return;
                   switch (field.kind) {
                   case RecordField::Version:
                       bytes.Byte(partVersion);
                       break;
                   case RecordField::CellField:
                       bytes.Raw(StoreRecord(field.cell(entity)));
                       break;
                   case RecordField::ObjectField:
                       bytes.Raw(field.object.bytes(entity));
                       break;
                   case RecordField::Plain:
                       bytes.Raw(field.plain(entity));
                       break;
                   }
               });
    return bytes;
}

// Fields are matched to cells by address within this entity. The result is in record order, which
// may differ from the order of CellsOf.
QList<int> CellsInRecord(MEntity& entity, const EntityClass& entityClass, int partIndex,
                         int version) {
    const QList<MParam*> cells = CellsOf(entity);
    QList<int> indexes;
    WalkLayout(entityClass, partIndex, version, [&](const RecordField& field, BYTE, bool present) {
        if (!present || field.kind != RecordField::CellField)
            return;
        const int index = int(cells.indexOf(&field.cell(entity)));
        // Means the tables disagree: the record names a cell missing from both the base list and
        // ownCells.
        if (index < 0)
            throw std::invalid_argument("a record cell that is not among the entity's cells");
        // A cell stored twice is listed once. Otherwise StoredTouched would touch it twice, and a
        // bool would flip back to its old value.
        if (!indexes.contains(index))
            indexes << index;
    });
    return indexes;
}

QList<int> ObjectsInRecord(MEntity& entity, const EntityClass& entityClass, int partIndex,
                           int version) {
    // Untyped addresses let objects of different classes be compared in one list.
    QList<const void*> addresses;
    for (const EmbeddedRef& ref : ObjectsOf(entity))
        addresses << ref.address(entity);
    QList<int> indexes;
    WalkLayout(entityClass, partIndex, version, [&](const RecordField& field, BYTE, bool present) {
        if (!present || field.kind != RecordField::ObjectField)
            return;
        const int index = int(addresses.indexOf(field.object.address(entity)));
        if (index < 0)
            throw std::invalid_argument("a record object that is not among the entity's objects");
        // No check for repeats here: an object stored twice appears twice.
        indexes << index;
    });
    return indexes;
}

// Keeps the order of refs. A cell the entity does not list gives -1 instead of throwing, so
// callers must allow for it.
QList<int> IndexesOf(MEntity& entity, const QList<CellRef>& refs) {
    const QList<MParam*> cells = CellsOf(entity);
    QList<int> indexes;
    for (const CellRef& ref : refs)
        indexes << int(cells.indexOf(&ref(entity)));
    return indexes;
}
