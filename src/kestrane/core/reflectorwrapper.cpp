/*
 * Keeps an ordered list of reflector definitions that it owns, and handles their names, the active
 * one, searches, grids and archiving. Names are the key: most changes find their target through
 * IndexOf, and additions pass through EnsureUniqueName, so the first match is meant to be the sole
 * one. Activation asks the driver first through DriverAccepts and sets the flags through
 * MakeOnlyActive only on acceptance; SetActiveReflectorInUI and loading leave the driver out.
 * Pointers from GetAt last only until their definition is removed or the list is cleared, assigned
 * or loaded anew.
 */
#include "kestrane/core/reflectorwrapper.h"

#include "framework/archive.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/reflectorgrids.h"
#include "ulvo/stringhelper.h"

IMPLEMENT_SERIAL(ReflectorWrapper, CObject, 0)

namespace {

// Written after the elements; loading reads it back without branching on its value.
constexpr BYTE kWrapperVersion = 0;
// Index of the millimetre entry in the Units tables of factors and names.
constexpr int kMillimetres = 4;

} // namespace

ReflectorWrapper::ReflectorWrapper(TrackerLowLevel& driver) : m_driver(&driver) {}

ReflectorWrapper::ReflectorWrapper() = default;

ReflectorWrapper::~ReflectorWrapper() {
    Clear();
}

ReflectorWrapper& ReflectorWrapper::operator=(const ReflectorWrapper& other) {
    // Without this test, Clear would delete the very definitions about to be copied.
    if (this == &other)
        return *this;
    Clear();
    for (int i = 0; i < other.GetCount(); ++i) {
        Reflector* copy = other.GetAt(i)->MakeNewCopy();
        // The name is settled before the copy joins the list, otherwise the copy would collide
        // with itself. A source holding "A" twice ends up here as "A" and "*A".
        EnsureUniqueName(copy->name, -1);
        m_definitions.Add(copy);
    }
    return *this;
}

ReflectorWrapper* ReflectorWrapper::MakeNewCopy() const {
    auto* copy = new ReflectorWrapper();
    // Set by hand because the assignment below copies definitions but not the driver.
    copy->m_driver = m_driver;
    *copy = *this;
    return copy;
}

void ReflectorWrapper::Clear() {
    m_definitions.DeleteAll();
}

// ---------------------------------------------------------------- adding and removing

int ReflectorWrapper::AddReflector(Reflector& reflector) {
    // The caller's object is renamed too, so its name afterwards finds the stored copy.
    EnsureUniqueName(reflector.name, -1);
    return m_definitions.Add(reflector.MakeNewCopy());
}

bool ReflectorWrapper::SetReflector(const Reflector& reflector) {
    if (reflector.name.isEmpty())
        return false;
    // The name is the lookup key, so this cannot rename a definition to an unrelated name. The
    // driver is not told of the new values, even for the active definition.
    const int index = IndexOf(reflector.name);
    if (index < 0)
        return false;
    *GetAt(index) = reflector;
    return true;
}

bool ReflectorWrapper::RemoveReflector(const QString& name, bool) {
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    // TakeAt only unlinks the definition, so it must be deleted here. If it was the active one, no
    // other is activated in its place and the driver is not told.
    delete m_definitions.TakeAt(index);
    return true;
}

bool ReflectorWrapper::RemoveReflector(int index, bool showMessage) {
    if (index < 0 || index >= GetCount()) {
        if (showMessage)
            AfxMessageBox(
                QString::asprintf("Cannot remove Reflector definition.\nIndex %d is out of range.",
                                  index),
                MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    delete m_definitions.TakeAt(index);
    return true;
}

// Runs from the end because each removal shifts the later entries down by one. Removing index 2 of
// 5 moves 3 and 4, which have already been tested; a forward loop would skip an entry.
template <class Match> void ReflectorWrapper::RemoveIf(Match match) {
    for (int i = GetCount() - 1; i >= 0; --i)
        if (match(*GetAt(i)))
            delete m_definitions.TakeAt(i);
}

void ReflectorWrapper::ClearMfcrDefs() {
    RemoveIf([](const Reflector& r) { return r.IsMfcrDef(); });
}

void ReflectorWrapper::ClearMfcrDefsThatDontHavePerFaceOffsets() {
    RemoveIf([](const Reflector& r) { return r.IsMfcrDef() && r.faceOffsets->GetCount() == 0; });
}

// ---------------------------------------------------------------- names

QString ReflectorWrapper::EnsureUniqueName(QString& name, int skipIndex) const {
    // Loops because the prefixed name may be taken as well: with "A" and "*A" in the list, a new
    // "A" becomes "**A".
    while (SameNameInArray(name, skipIndex))
        name = QStringLiteral("*") + name;
    return name;
}

// skipIndex lets a definition already in the list be checked against the others without matching
// itself; -1 equals no index, so all are compared.
bool ReflectorWrapper::SameNameInArray(const QString& name, int skipIndex) const {
    for (int i = 0; i < GetCount(); ++i)
        if (i != skipIndex && StringHelper::NameCompare(name, GetAt(i)->name))
            return true;
    return false;
}

void ReflectorWrapper::GetMfcrDefNames(QStringList& names) const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->IsMfcrDef())
            names.append(GetAt(i)->name);
}

int ReflectorWrapper::GetNumberOfMfcrDefs() const {
    int count = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->IsMfcrDef())
            ++count;
    return count;
}

bool ReflectorWrapper::HasAMfcrDef() const {
    return GetNumberOfMfcrDefs() > 0;
}

bool ReflectorWrapper::HasA6DDef() const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->is6D)
            return true;
    return false;
}

bool ReflectorWrapper::HasActiveReflector() const {
    return ActiveIndex() >= 0;
}

int ReflectorWrapper::IndexOf(const QString& name) const {
    for (int i = 0; i < GetCount(); ++i)
        if (StringHelper::NameCompare(name, GetAt(i)->name))
            return i;
    return -1;
}

// ---------------------------------------------------------------- the active definition

int ReflectorWrapper::ActiveIndex() const {
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->isActive)
            return i;
    return -1;
}

// Writes every flag, not just two, so stray extra active flags are cleared as well. An index
// outside the list would leave no definition active.
void ReflectorWrapper::MakeOnlyActive(int index) {
    for (int i = 0; i < GetCount(); ++i)
        GetAt(i)->isActive = i == index;
}

bool ReflectorWrapper::DriverIsTotalStation() const {
    return m_driver && m_driver->IsTotalStation();
}

bool ReflectorWrapper::DriverAccepts(const Reflector& reflector) const {
    if (!m_driver)
        return true;
    // The instrument is told of the definition as it will stand once active.
    Reflector candidate(reflector);
    // The flag is set on a local copy, so a refusal leaves the stored definition and its flag
    // untouched.
    candidate.isActive = true;
    return m_driver->SetActiveReflector(candidate);
}

QString ReflectorWrapper::GetActiveReflectorName() const {
    const int index = ActiveIndex();
    return index < 0 ? QString() : GetAt(index)->name;
}

bool ReflectorWrapper::GetActiveReflector(Reflector& reflector) const {
    const int index = ActiveIndex();
    if (index < 0)
        return false;
    reflector = *GetAt(index);
    return true;
}

Reflector ReflectorWrapper::GetActiveReflector() const {
    Reflector active;
    GetActiveReflector(active);
    return active;
}

bool ReflectorWrapper::SetActiveReflectorByName(const QString& name, bool) {
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    // The comparison is by name, and a match skips the driver, so calling this again for the
    // active reflector does not send it to the instrument a second time.
    const int active = ActiveIndex();
    if (active >= 0 && StringHelper::NameCompare(name, GetAt(active)->name))
        return true;
    // A reflector the instrument refuses does not become active here either.
    if (!DriverAccepts(*GetAt(index)))
        return false;
    MakeOnlyActive(index);
    return true;
}

// For a known name the stored definition is activated and the argument's other values are ignored.
// Unlike SetActiveReflectorByName, this path asks the driver even when that definition is already
// active.
bool ReflectorWrapper::SetActiveReflector(const Reflector& reflector, bool) {
    const int index = IndexOf(reflector.name);
    if (index >= 0) {
        if (!DriverAccepts(*GetAt(index)))
            return false;
        MakeOnlyActive(index);
        return true;
    }
    // If the driver refuses the new reflector, the call returns false but the copy stays in the
    // list, inactive.
    Reflector* copy = reflector.MakeNewCopy();
    // Added inactive, so the driver is asked before it counts as active.
    copy->isActive = false;
    EnsureUniqueName(copy->name, -1);
    m_definitions.Add(copy);
    return SetActiveReflectorByName(copy->name);
}

bool ReflectorWrapper::SetActiveReflectorInUI(const QString& name) {
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    const int active = ActiveIndex();
    if (active >= 0 && StringHelper::NameCompare(name, GetAt(active)->name))
        return true;
    MakeOnlyActive(index);
    return true;
}

// ---------------------------------------------------------------- lookups

bool ReflectorWrapper::GetReflector(const QString& name, Reflector& reflector) const {
    if (name.isEmpty())
        return false;
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    reflector = *GetAt(index);
    return true;
}

bool ReflectorWrapper::Get6DReflectorNameFromMfcrID(const int& id, QString& name) const {
    name.clear();
    for (int i = 0; i < GetCount(); ++i) {
        const Reflector* r = GetAt(i);
        if (r->is6D && r->mfcrId == id) {
            name = r->name;
            return true;
        }
    }
    return false;
}

bool ReflectorWrapper::Get6DReflectorNameFromMfcrSerialNumber(const std::int32_t& serial,
                                                              QString& name) const {
    name.clear();
    for (int i = 0; i < GetCount(); ++i) {
        const Reflector* r = GetAt(i);
        if (r->is6D && r->mfcrSerialNumber == serial) {
            name = r->name;
            return true;
        }
    }
    return false;
}

bool ReflectorWrapper::FindReflectorWithStringsInName(const QString& first, const QString& second,
                                                      QString& found) const {
    if (first.isEmpty())
        return false;
    const QChar tilde = QLatin1Char('~');
    const bool hasSecond = !second.isEmpty();
    const QString tildeForm = first + tilde + second;
    const QString blankForm = first + QLatin1Char(' ') + second;

    // Each pass is looser than the one before; within a pass list order decides.
    const auto matches = [&](int pass, const QString& name) {
        switch (pass) {
        case 1:
            // A bare first string is a candidate only without a second one.
            return name == tildeForm || name == blankForm || (!hasSecond && name == first);
        case 2: {
            // Every string starts with an empty one, so without this exit any tilde name
            // containing the first string would match here.
            if (!hasSecond)
                return false;
            const qsizetype at = name.indexOf(tilde);
            // Requiring at > 0 rejects both a missing tilde (-1) and a name that begins with one
            // (0). Only the first tilde counts, and the second string must follow it directly.
            return at > 0 && name.contains(first) && name.mid(at + 1).startsWith(second);
        }
        case 3:
            // With a single string, names of the tilde form are held back until the last pass.
            if (!hasSecond)
                return !name.contains(tilde) && name.contains(first);
            return name.contains(first) && name.contains(second);
        default:
            // The hasSecond test is needed because contains is true for an empty string, which
            // would make every name match.
            return name.contains(first) || (hasSecond && name.contains(second));
        }
    };
    for (int pass = 1; pass <= 4; ++pass) {
        for (int i = 0; i < GetCount(); ++i) {
            if (matches(pass, GetAt(i)->name)) {
                found = GetAt(i)->name;
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------- grids

bool ReflectorWrapper::BuildMfcrReflectorGrid(CGridCtrl& grid) const {
    grid.DeleteAllItems();
    if (!ReflectorGrids::InitializeMfcrReflectorGrid(grid, DriverIsTotalStation()))
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        const Reflector* r = GetAt(i);
        if (!r->IsMfcrDef())
            continue;
        // On a total station the shown text also carries the offset, converted from metres: 0.0175
        // m reads 17.5. That text is then no longer the bare name that the lookups expect.
        QString text = r->name;
        if (DriverIsTotalStation())
            text = QString::asprintf("%s (%0.1lf %s)", qUtf8Printable(r->name),
                                     r->distanceOffset / Units::UnitToMeters[kMillimetres],
                                     qUtf8Printable(Units::DistUnitNames[kMillimetres]));
        // A failed row ends the fill and leaves the rows added so far in the grid.
        if (!ReflectorGrids::AddMfcrReflectorRow(grid, text, r->distanceOffset, r->isActive))
            return false;
    }
    return true;
}

bool ReflectorWrapper::BuildUserReflectorGrid(CGridCtrl& grid) const {
    grid.DeleteAllItems();
    if (!ReflectorGrids::InitializeUserReflectorGrid(grid, DriverIsTotalStation()))
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        const Reflector* r = GetAt(i);
        if (r->IsMfcrDef())
            continue;
        if (!ReflectorGrids::AddUserReflectorRow(grid, r->name, r->distanceOffset, r->isActive,
                                                 DriverIsTotalStation()))
            return false;
    }
    return true;
}

void ReflectorWrapper::Debug() const {
    for (int i = 0; i < GetCount(); ++i)
        GetAt(i)->Debug();
}

// ---------------------------------------------------------------- archive

void ReflectorWrapper::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(quint32(GetCount()));
        for (int i = 0; i < GetCount(); ++i)
            ar.WriteObject(GetAt(i));
        ar << kWrapperVersion;
        return;
    }
    // New objects gather here first, so the current definitions survive until the record has been
    // read to its end.
    UlvoObArray<Reflector> loaded(RUNTIME_CLASS(Reflector));
    // Every element takes at least its 16-bit tag.
    const quint32 count = ar.ReadCount(2);
    // A record that holds the library twice (a total station's does) stores
    // it the second time as references to the definitions stored first:
    // read again, the library stands as the first reading left it.
    const bool mayBeAgain = count == quint32(GetCount());
    // Counts elements that refer back to definitions already held. A record must be all new or all
    // references: a new element after a reference fails on again > 0, and a reference after a new
    // one fails because loaded is not empty. Three definitions read a second time give again = 3
    // and an empty loaded.
    quint32 again = 0;
    for (quint32 i = 0; i < count; ++i) {
        bool created = false;
        CObject* object = ar.ReadObject(RUNTIME_CLASS(Reflector), created);
        // Owned from here, also when the record is refused below.
        if (object && created)
            loaded.Add(static_cast<Reflector*>(object));
        // The library owns and deletes each definition once: no empty
        // places and no other reference to an object read before.
        const bool sameAgain = !created && mayBeAgain && object == GetAt(int(i));
        if (!object || (created ? again > 0 : !(sameAgain && loaded.IsEmpty())))
            ar.Fail(CArchiveException::badIndex,
                    QStringLiteral("reflector library element %1 is not a new definition").arg(i));
        if (!created)
            ++again;
    }
    // Read in both cases, so the archive stands behind the record before the early return below.
    BYTE version = 0;
    ar >> version;
    // The references point at the definitions in this list, so clearing it here would delete the
    // very objects just read.
    if (again > 0)
        return;
    // An empty record also comes through here and empties the library. Taking from the front keeps
    // the stored order, and each TakeAt hands ownership over, leaving loaded nothing to delete.
    Clear();
    while (!loaded.IsEmpty())
        m_definitions.Add(loaded.TakeAt(0));
}
