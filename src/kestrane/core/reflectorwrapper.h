#pragma once
// ReflectorWrapper: the reflector library of one driver. The ordered list of
// the definitions the tracker knows, the maker's read from the instrument
// and the operator's own, with names unique under StringHelper::NameCompare
// and at most one of them made active. The active flag lives in the
// definitions; every query takes the first active one in list order.
// Making a definition active tells the driver, which sets the reflector on
// the instrument.
#include "framework/object.h"
#include "kestrane/base/reflector.h"
#include "ulvo/ulvoobarray.h"

#include <QString>
#include <QStringList>

class CGridCtrl;
class TrackerLowLevel;

class ReflectorWrapper : public CObject {
    DECLARE_SERIAL(ReflectorWrapper)
public:
    // An empty library on the driver, which is owned elsewhere.
    explicit ReflectorWrapper(TrackerLowLevel& driver);
    // An empty library without a driver: not a total station, and every
    // reflector made active is accepted.
    ReflectorWrapper();
    ~ReflectorWrapper() override;

    // Copies of the source's definitions, each name made unique among the
    // copies; the source stays as it is and the driver stays this library's.
    ReflectorWrapper& operator=(const ReflectorWrapper& other);
    // A new library on the same driver with copies of the definitions; the
    // caller owns it.
    ReflectorWrapper* MakeNewCopy() const;
    // Deletes every definition.
    void Clear();

    // The definitions in list order; the library keeps them.
    int GetCount() const { return m_definitions.GetSize(); }
    Reflector* GetAt(int index) const { return m_definitions.GetAt(index); }

    // Gives the argument a unique name (in place) and appends a copy of it;
    // answers the copy's index.
    int AddReflector(Reflector& reflector);
    // The first definition of the argument's name takes all its values;
    // false for an empty or unknown name.
    bool SetReflector(const Reflector& reflector);
    bool RemoveReflector(const QString& name, bool = false);
    // False for an index outside the list, with a message box when showMessage is set.
    bool RemoveReflector(int index, bool showMessage);
    void ClearMfcrDefs();
    // The maker's definitions with face offsets stay, as do all user definitions.
    void ClearMfcrDefsThatDontHavePerFaceOffsets();

    // Prefixes "*" while a definition other than the one at skipIndex (-1:
    // none) has the name; answers the final name, which name also holds.
    QString EnsureUniqueName(QString& name, int skipIndex) const;
    bool SameNameInArray(const QString& name, int skipIndex) const;
    // Appends the maker's names in list order.
    void GetMfcrDefNames(QStringList& names) const;
    int GetNumberOfMfcrDefs() const;
    bool HasAMfcrDef() const;
    bool HasA6DDef() const;
    bool HasActiveReflector() const;

    // Empty when none is active.
    QString GetActiveReflectorName() const;
    // False, argument unchanged, when none is active.
    bool GetActiveReflector(Reflector& reflector) const;
    // A default Reflector when none is active.
    Reflector GetActiveReflector() const;
    // The named definition becomes the only active one once the driver has
    // accepted it; when it refuses, the active reflector stays as it was.
    // True at once, without asking the driver, for the active one's name.
    bool SetActiveReflectorByName(const QString& name, bool = false);
    // The definition of the argument's name, or a copy of the argument
    // added under a unique name, made active as SetActiveReflectorByName does.
    bool SetActiveReflector(const Reflector& reflector, bool = false);
    // As SetActiveReflectorByName, without telling the driver.
    bool SetActiveReflectorInUI(const QString& name);

    // False for an empty or unknown name.
    bool GetReflector(const QString& name, Reflector& reflector) const;
    // The first 6D definition with the maker's id or serial number; name is
    // emptied first and stays empty when there is none.
    bool Get6DReflectorNameFromMfcrID(const int& id, QString& name) const;
    bool Get6DReflectorNameFromMfcrSerialNumber(const std::int32_t& serial, QString& name) const;
    // Finds a default reflector from a type and a size ("RRR", "1.5") or
    // two words ("Reflector", "Active"), case-sensitive, in four passes of
    // looser matches: exactly "type~size" or "type size", then names of the
    // form "...type...~size...", then names holding both, then either.
    // False, found unchanged, when nothing matches or first is empty.
    bool FindReflectorWithStringsInName(const QString& first, const QString& second,
                                        QString& found) const;

    // Empty and fill the grids: the maker's definitions and the user's.
    bool BuildMfcrReflectorGrid(CGridCtrl& grid) const;
    bool BuildUserReflectorGrid(CGridCtrl& grid) const;

    virtual void Debug() const;

    // The definitions as an object array of Reflector, then version byte 0.
    // Loading replaces the definitions only when the whole record was read.
    void Serialize(CArchive& ar) override;

private:
    // The first definition of that name, or -1.
    int IndexOf(const QString& name) const;
    // The first active definition, or -1.
    int ActiveIndex() const;
    void MakeOnlyActive(int index);
    bool DriverIsTotalStation() const;
    bool DriverAccepts(const Reflector& reflector) const;
    // Removes and deletes the definitions that match.
    template <class Match> void RemoveIf(Match match);

    UlvoObArray<Reflector> m_definitions{RUNTIME_CLASS(Reflector)};
    TrackerLowLevel* m_driver = nullptr; // not owned; null: a library without a driver
};
