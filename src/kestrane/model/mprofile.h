#pragma once
// One measurement profile: the target it measures with, the acquisition
// that takes the points and the operation done with them. The profile owns
// its three parts (index 0, 1, 2) and replaces each by a copy of what it is
// given.
#include "kestrane/model/mentity.h"
#include "kestrane/model/mparam.h"
#include "ulvo/ulvoobarray.h"

#include <memory>

class MAcquisition;
class MOperation;
class MTarget;

class MProfile : public MEntity {
    DECLARE_SERIAL(MProfile)
public:
    MProfile();
    // Throws std::invalid_argument for a source with fewer than three parts.
    MProfile(const MProfile& other);
    ~MProfile() override;

    // Takes the source's name (not its type name), image and quick-select
    // indexes, selector cells, show flag, copies of its three parts and its
    // iterations, and sets the active-target flag. A source with fewer than
    // three parts throws std::invalid_argument before anything changes.
    MProfile& operator=(const MProfile& other);
    MProfile& operator=(const MEntity& other) override;
    MProfile* MakeNew() const override;
    MProfile* MakeNewCopy() const override;

    // Reads the profile grid's row of this profile's name: the acquisition
    // and operation choices and the show flag; false without such a row.
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

    // The parts; each throws std::invalid_argument while the profile has
    // fewer parts than the index needs. The profile keeps what it returns.
    MTarget* GetTarg() const;
    MAcquisition* GetAc() const;
    MOperation* GetOp() const;
    // Each replaces its part by the given entity's MakeNewCopy and deletes
    // the old part; with too few parts each throws std::invalid_argument
    // and changes nothing. The caller keeps what it passed, which may be
    // the very part replaced.
    void SetTarg(MTarget& target);
    void SetAc(MAcquisition& acquisition);
    void SetOp(MOperation& operation);
    void OnTargChange(MTarget& target) { SetTarg(target); }
    void OnAcChange(MAcquisition& acquisition) { SetAc(acquisition); }
    void OnOpChange(MOperation& operation) { SetOp(operation); }
    // Deletes every part.
    void Clear();
    int GetPartCount() const { return m_parts.GetSize(); }
    // Appends a part as the next of target, acquisition and operation. A
    // part of the wrong kind, or a fourth, throws std::invalid_argument.
    void AddPart(std::unique_ptr<MEntity> part);

    // An index read from a record outside 0 to 4 is used as 0.
    int GetImageIndex() const;
    // Each refuses a value outside 0 to 4, leaving the index.
    bool SetImageIndex(const int& index);
    int GetToolbarQSIndex() const;
    bool SetToolbarQSIndex(const int& index);
    int GetIterations() const { return m_iterations; }
    void SetIterations(const int& iterations) { m_iterations = iterations; }

    // The profile measures with the tracker's active target.
    bool activeTarget = true;
    MParamCombo targetChoice;
    MParamCombo acquisitionChoice;
    MParamCombo operationChoice;
    // The profile grid's "Show" column.
    bool show = true;

protected:
    void SerializeRecord(EntityRecord& record) override;

private:
    // The class part index must be of; null past the third.
    static const CRuntimeClass* PartClass(int index);
    MEntity* GetPart(int index) const;
    void ReplacePart(int index, std::unique_ptr<MEntity> copy);

    UlvoObArray<MEntity> m_parts;
    int m_imageIndex = 0;
    int m_toolbarQSIndex = 0;
    int m_iterations = 1;
    mutable bool m_imageIndexLogged = false;
    mutable bool m_toolbarQSIndexLogged = false;
};
