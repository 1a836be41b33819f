#pragma once
// What a profile measures with: a reflector or probe definition and the
// offsets applied to its points. Lengths are metres.
#include "kestrane/base/reflector.h"
#include "kestrane/model/mentity.h"
#include "kestrane/model/mparam.h"
#include "ulvo/logwrapper.h"

#include <memory>

class MTarget : public MEntity {
    DECLARE_SERIAL(MTarget)
public:
    MTarget();
    MTarget(const MTarget& other);
    ~MTarget() override;

    // Name, type name, reflector, active flag, the three offsets and both
    // quick-select indexes; not the "Reflector Name" cell, not the log.
    MTarget& operator=(const MTarget& other);
    MTarget& operator=(const MEntity& other) override;
    MTarget* MakeNew() const override;
    MTarget* MakeNewCopy() const override;

    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;
    // The reflector's debug output.
    void Debug() const override;

    // An index read from a record outside 0 to 4 is used as 0.
    int GetQSIndex() const;
    // Each refuses a value outside 0 to 4, leaving the index.
    bool SetQSIndex(const int& index);
    int GetToolbarQSIndex() const;
    bool SetToolbarQSIndex(const int& index);

    // Probe radius plus the extra planar offset.
    double PlanarOffset() const;
    double RadialOffset() const { return lateralOffset; }
    // The reflector's ADM offset.
    double ADMOffset() const;
    // "6D" for a 6D reflector; otherwise the diameter in inches, "%1.1f"
    // and the inch mark, with 7/8 inch shown as "7/8".
    QString GetProbeDiameterText() const;

    std::unique_ptr<Reflector> reflector; // never null
    MParamCombo reflectorName;
    double probeRadius;
    double extraPlanarOffset;
    double lateralOffset;
    LogWrapper log;

protected:
    void SerializeRecord(EntityRecord& record) override;

private:
    int m_qsIndex = 0;
    int m_toolbarQSIndex = 0;
    mutable bool m_qsIndexLogged = false;
    mutable bool m_toolbarQSIndexLogged = false;
};
