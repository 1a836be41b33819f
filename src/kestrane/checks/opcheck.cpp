#include "kestrane/checks/opcheck.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(OpCheck, CObject, 0)

namespace {

constexpr BYTE kRecordVersion = 1;
constexpr double kMetersPerInch = 0.0254;

} // namespace

OpCheck::OpCheck() : OpCheck(nullptr) {}

OpCheck::OpCheck(TrackerWrapper* wrapper) : OpCheck(wrapper, new MSinglePt) {}

OpCheck::OpCheck(TrackerWrapper* wrapper, MAcquisition* acquisition)
    : m_acquisition(acquisition), m_secondAcquisition(std::make_unique<MSinglePt>()),
      m_wrapper(wrapper) {}

OpCheck::~OpCheck() = default;

void OpCheck::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kRecordVersion;
        m_acquisition->Serialize(ar);
        m_secondAcquisition->Serialize(ar);
        return;
    }
    LoadedBase loaded = LoadBase(ar);
    CommitBase(loaded);
}

OpCheck::LoadedBase OpCheck::LoadBase(CArchive& ar) const {
    LoadedBase loaded;
    BYTE version = 0;
    ar >> version;
    // Copies, so fields a record lacks keep what the check held.
    loaded.acquisition.reset(m_acquisition->MakeNewCopy());
    loaded.acquisition->Serialize(ar);
    if (version != 0) {
        loaded.secondAcquisition.reset(m_secondAcquisition->MakeNewCopy());
        loaded.secondAcquisition->Serialize(ar);
    }
    return loaded;
}

void OpCheck::CommitBase(LoadedBase& loaded) {
    if (loaded.acquisition)
        m_acquisition = std::move(loaded.acquisition);
    if (loaded.secondAcquisition)
        m_secondAcquisition = std::move(loaded.secondAcquisition);
}

void OpCheck::SerializeBaseAndVersion(CArchive& ar, BYTE version) {
    if (ar.IsStoring()) {
        OpCheck::Serialize(ar);
        ar << version;
        return;
    }
    LoadedBase loaded = LoadBase(ar);
    ar >> version;
    CommitBase(loaded);
}

bool OpCheck::ValidateAcquisition(bool showMessage) {
    return ApplyCheckRules(m_acquisition.get(), showMessage);
}

bool OpCheck::RunCheck(UBProcessor*) {
    return false;
}

bool OpCheck::ValidateSecondAcquisition(bool showMessage) {
    return ApplyCheckRules(m_secondAcquisition.get(), showMessage);
}

bool OpCheck::ApplyCheckRules(MAcquisition* acquisition, bool showMessage) {
    // The rules are those of a discrete point.
    auto* target = DYNAMIC_DOWNCAST(MSinglePt, acquisition);
    if (!target)
        return false;
    if (!m_wrapper) {
        AppLog::Warning(QStringLiteral("%1: no tracker service to check \"%2\" against; "
                                       "the acquisition is unchanged.")
                            .arg(GetRuntimeClass()->ClassName(), target->name));
        return false;
    }
    // The values the operator may be editing in the parameter dialog count.
    const std::unique_ptr<MEntity> state(target->GetAppropriateState());
    auto* copy = DYNAMIC_DOWNCAST(MSinglePt, state.get());
    const bool needsCorrection = copy->points.GetValue() != 1 || copy->frontBack.GetValue() != 0;
    bool samplingChanged = false;
    QString samplingMessage;
    if (!m_wrapper->HasDiscreteMeasurementOnController() &&
        copy->sampleOnController.GetValue() != 0) {
        copy->sampleOnController.SetValue(0);
        samplingMessage = Tr("No 'sample on controller' available.");
        samplingChanged = true;
    }
    if (m_wrapper->CanOnlyDoDiscreteMeasurementOnController() &&
        copy->sampleOnController.GetValue() == 0) {
        copy->sampleOnController.SetValue(1);
        samplingMessage = Tr("Must always 'sample on controller'.");
        samplingChanged = true;
    }
    copy->frontBack.SetValue(0);
    copy->points.SetValue(1);
    *target = *copy;
    if (showMessage && (needsCorrection || samplingChanged))
        AfxMessageBox(
            QStringLiteral("%1 %2\n").arg(
                target->name, Tr("always has to be set for ONE point and NO front/back.")) +
                samplingMessage,
            MB_OK);
    target->RefreshParamsDlg();
    return true;
}

void OpCheck::EditAcquisition() {
    m_acquisition->EditParams();
}

void OpCheck::EditSecondAcquisition() {
    m_secondAcquisition->EditParams();
}

void OpCheck::InchesToMeters(const Vector& inches, Vector& meters) {
    meters = inches;
    meters.Scale(kMetersPerInch);
}

bool OpCheck::MeasureCheckPoint(TrackerWrapper* wrapper, MSinglePt* acquisition, Vector& xyz) {
    Vector dhv;
    return MeasureCheckPoint(wrapper, acquisition, xyz, dhv);
}

bool OpCheck::MeasureCheckPoint(TrackerWrapper* wrapper, MSinglePt* acquisition, Vector& xyz,
                                Vector& dhv) {
    Vector backXyz;
    Vector backDhv;
    double value = 0.0;
    double backValue = 0.0;
    int count = 0;
    int backCount = 0;
    return wrapper->MeasureDiscretePt(xyz, dhv, value, count, backXyz, backDhv, backValue,
                                      backCount, acquisition, true, false, 0.0, true);
}
