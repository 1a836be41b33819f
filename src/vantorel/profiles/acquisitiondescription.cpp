#include "vantorel/profiles/acquisitiondescription.h"

#include "framework/archive.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <cstdint>
#include <memory>

bool AcquisitionDescription::WriteKey(MeasProfileWrapper& store) {
    MAcquisition* acquisition = store.CurrentProfileAcquisition();
    if (!acquisition)
        return false;
    // Written again in place: the key keeps its room from point to point.
    m_keyBytes.truncate(0);
    CArchive ar(&m_keyBytes);
    ar << std::uint64_t(quintptr(acquisition->GetRuntimeClass()))
       << std::int32_t(acquisition->GetAcmode())
       << std::int32_t(acquisition->sampleOnController.GetValue());
    // Beside the record: the acquisition's own plane and trigger geometry.
    ar << acquisition->projectionPlane.HasPlaneDefined()
       << acquisition->projectionPlane.GetHostPlaneName()
       << std::int32_t(acquisition->geometryTrigger.GetTriggerCount());
    // What the store's corrections of its copies ask.
    const MTarget* active = store.GetActiveTarget();
    ar << bool(active && active->reflector->is6D) << bool(active && active->reflector->isTProbe);
    TkrUserBox* box = VantorelApp::TrackerService();
    ar << bool(box) << bool(box && box->HasDiscreteMeasurementOnController())
       << bool(box && box->CanOnlyDoDiscreteMeasurementOnController());
    ar << std::int32_t(UlvoLang.GetRevision()) << std::int32_t(Units::distunit)
       << std::int32_t(Units::angunit) << std::int32_t(Units::tempunit)
       << std::int32_t(Units::pressunit);
    acquisition->Serialize(ar);
    return true;
}

bool AcquisitionDescription::AppendTo(MeasProfileWrapper& store, QStringList& notes) {
    const bool keep = WriteKey(store);
    if (keep && !m_describedKey.isEmpty() && m_keyBytes == m_describedKey) {
        if (m_describes)
            notes << m_lines;
        return m_describes;
    }
    m_describedKey.clear();
    m_lines.clear();
    const std::unique_ptr<MAcquisition> acquisition(store.GetCurrentAcquisition());
    m_describes = acquisition && acquisition->GetDescription(m_lines);
    // A copy of its own: a shared one would make the next key copy before
    // it is written.
    if (keep && acquisition)
        m_describedKey = QByteArray(m_keyBytes.constData(), m_keyBytes.size());
    if (m_describes)
        notes << m_lines;
    return m_describes;
}
