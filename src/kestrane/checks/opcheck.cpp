/*
 * Holds what the checks share: owning and storing two acquisitions, forcing them to the settings
 * of a check point, and measuring with a copy of them. Loading has two steps, LoadBase into copies
 * and CommitBase into the members, so that derived checks can read their own fields in between.
 * ApplyCheckRules likewise corrects a copy and assigns it back at the end. It needs a tracker
 * service, while loading and storing do not.
 */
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

// Changes no member. With version 0 the second pointer stays null, which CommitBase takes as "keep
// the one held". A derived check calls this first, then reads its own fields, then commits.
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

// The move destroys the acquisition held until now, so a pointer obtained earlier from
// GetAcquisition or GetSecondAcquisition must be fetched again after a load.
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
    // The value is not used, but the byte has to be consumed before the next object in the archive
    // can be read.
    ar >> version;
    CommitBase(loaded);
}

bool OpCheck::ValidateAcquisition(bool showMessage) {
    return ApplyCheckRules(m_wrapper, m_acquisition.get(), showMessage, true,
                           GetRuntimeClass()->ClassName());
}

bool OpCheck::RunCheck(UBProcessor*) {
    return false;
}

bool OpCheck::ValidateSecondAcquisition(bool showMessage) {
    return ApplyCheckRules(m_wrapper, m_secondAcquisition.get(), showMessage, true,
                           GetRuntimeClass()->ClassName());
}

bool OpCheck::ApplyCheckRules(TrackerWrapper* wrapper, MAcquisition* acquisition, bool showMessage,
                              bool sampling, const QString& who) {
    // The rules are those of a discrete point.
    auto* target = DYNAMIC_DOWNCAST(MSinglePt, acquisition);
    if (!target)
        return false;
    if (!wrapper) {
        AppLog::Warning(QStringLiteral("%1: no tracker service to check \"%2\" against; "
                                       "the acquisition is unchanged.")
                            .arg(who, target->name));
        return false;
    }
    // The values the operator may be editing in the parameter dialog count.
    const std::unique_ptr<MEntity> state(target->GetAppropriateState());
    auto* copy = DYNAMIC_DOWNCAST(MSinglePt, state.get());
    if (!copy)
        return false;
    // Decided before the values are overwritten below, because it controls the message. With 3
    // points and front/back 0 it is true; with 1 and 0 nothing needed correcting, yet the method
    // still returns true.
    const bool needsCorrection = copy->points.GetValue() != 1 || copy->frontBack.GetValue() != 0;
    bool samplingChanged = false;
    QString samplingMessage;
    // Sampling is corrected only where the tracker leaves no choice: switched off when the
    // controller cannot do discrete measurements, switched on when it can do nothing else.
    // Otherwise the operator's setting stands.
    if (sampling && !wrapper->HasDiscreteMeasurementOnController() &&
        copy->sampleOnController.GetValue() != 0) {
        copy->sampleOnController.SetValue(0);
        samplingMessage = Tr("No 'sample on controller' available.");
        samplingChanged = true;
    }
    if (sampling && wrapper->CanOnlyDoDiscreteMeasurementOnController() &&
        copy->sampleOnController.GetValue() == 0) {
        copy->sampleOnController.SetValue(1);
        samplingMessage = Tr("Must always 'sample on controller'.");
        samplingChanged = true;
    }
    copy->frontBack.SetValue(0);
    copy->points.SetValue(1);
    *target = *copy;
    const bool shown = showMessage && (needsCorrection || samplingChanged);
    if (shown) {
        const QString text = QStringLiteral("%1 %2").arg(
            target->name, Tr("always has to be set for ONE point and NO front/back."));
        AfxMessageBox(sampling ? text + QLatin1Char('\n') + samplingMessage : text, MB_OK);
    }
    // With sampling the dialog is refreshed even if no rule had to correct anything, since the
    // assignment above may have brought edited values into the acquisition.
    if (sampling || shown)
        target->RefreshParamsDlg();
    return true;
}

void OpCheck::EditAcquisition() {
    m_acquisition->EditParams();
}

void OpCheck::EditSecondAcquisition() {
    m_secondAcquisition->EditParams();
}

// Copies first and scales the copy, so both arguments may be the same vector. A component of 10
// inches becomes 0.254.
void OpCheck::InchesToMeters(const Vector& inches, Vector& meters) {
    meters = inches;
    meters.Scale(kMetersPerInch);
}

// m_copy points into the object m_state owns. The members are initialised in the order of their
// declaration, so m_state must stay declared before m_copy.
CheckPointCopy::CheckPointCopy(TrackerWrapper* wrapper, const MAcquisition* acquisition)
    : m_wrapper(wrapper), m_state(acquisition ? acquisition->GetAppropriateState() : nullptr),
      m_copy(DYNAMIC_DOWNCAST(MSinglePt, m_state.get())) {}

bool CheckPointCopy::Measure(Vector& inches, Vector& dhv) const {
    if (!m_copy || !m_wrapper)
        return false;
    // The call also fills back-face values and counts; they end in these locals, and the caller
    // gets only the front results.
    Vector backXyz;
    Vector backDhv;
    double value = 0.0;
    double backValue = 0.0;
    int count = 0;
    int backCount = 0;
    return m_wrapper->MeasureDiscretePt(inches, dhv, value, count, backXyz, backDhv, backValue,
                                        backCount, m_copy, true, false, 0.0, true);
}

bool CheckPointCopy::Measure(Vector& inches) const {
    Vector dhv;
    return Measure(inches, dhv);
}
