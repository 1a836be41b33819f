#pragma once
// The root of the measurement-profile model. Every entity carries a name and
// a type name, holds its settings in parameter cells, copies itself and
// stores itself in archives.
//
// Records: Serialize runs SerializeRecord, which each class overrides to
// write or read its base's part first, then its own version byte and fields
// (EntityRecord). A record that fails to load leaves the entity as it was.
#include "framework/object.h"
#include "ulvo/modelessdialog.h"

#include <QString>
#include <QStringList>

class CArchive;
class CGridCtrl;
class EntityRecord;

class MEntity : public CObject {
    DECLARE_SERIAL(MEntity)
public:
    MEntity();
    // An empty dialog tracker and a cleared active flag; the names copied.
    MEntity(const MEntity& other);
    ~MEntity() override;

    void Serialize(CArchive& ar) final;

    // Copies name and type name. Each class overrides it to take a source
    // of its own class (or one derived from it) through its typed
    // assignment; any other source throws std::invalid_argument and changes
    // nothing.
    virtual MEntity& operator=(const MEntity& other);
    // A new default object of the class; the caller owns it.
    virtual MEntity* MakeNew() const;
    // A new object carrying a copy of this one; the caller owns it. MEntity,
    // MAcquisition and MOperation answer as MakeNew.
    virtual MEntity* MakeNewCopy() const;

    virtual bool GetDataFromGrid(CGridCtrl& grid);
    virtual bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop);
    virtual void EditParams();
    virtual void RefreshParamsDlg();
    // Closes the parameter dialog if it is open.
    void CloseParamsDlg();
    virtual bool GetDescription(QStringList& lines);
    virtual void SetTypeName(const QString& typeName);
    virtual QString GetTypeName() const;
    virtual void SetNamesForTranslation();
    virtual void Debug() const;

    // A copy with the values being edited in the open parameter dialog;
    // the caller owns it.
    MEntity* GetAppropriateState() const;

    QString name = QStringLiteral("Base Entity");
    // The target's "Active" column; only targets use and copy it.
    bool active = false;

protected:
    // A quick-select, toolbar or image index as it is used: the stored one
    // when it lies in 0 to 4, otherwise the default, the first time logged.
    // A record may hold an index its setter refuses; it is kept as stored,
    // so the entity writes it back unchanged.
    int UsableQuickSelectIndex(int stored, bool& logged, const char* what) const;

    // Writes or reads this class's part of the record after its base's.
    virtual void SerializeRecord(EntityRecord& record);
    // Throws std::invalid_argument unless other is a T or derived from it.
    template <class T> static const T& SourceOf(const MEntity& other) {
        if (!other.IsKindOf(T::ThisClass()))
            ThrowWrongClass(other, T::ThisClass());
        return static_cast<const T&>(other);
    }

    ModelessDialogTracker m_dialogTracker;

private:
    [[noreturn]] static void ThrowWrongClass(const MEntity& other, const CRuntimeClass* expected);

    QString m_typeName = QStringLiteral("Base Entity");
};
