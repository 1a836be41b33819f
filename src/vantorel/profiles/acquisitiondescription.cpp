#include "vantorel/profiles/acquisitiondescription.h"

#include "framework/archive.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <cstdint>
#include <cstring>
#include <memory>

AcquisitionDescription::AcquisitionDescription() {
    m_key.setBuffer(&m_keyBytes);
    m_key.open(QIODevice::WriteOnly);
}

bool AcquisitionDescription::WriteKey(MeasProfileWrapper& store) {
    MAcquisition* acquisition = store.CurrentProfileAcquisition();
    if (!acquisition)
        return false;
    m_key.seek(0);
    CArchive ar(&m_key, CArchive::store);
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
    if (keep && !m_describedKey.isEmpty() && m_key.pos() == m_describedKey.size() &&
        std::memcmp(m_keyBytes.constData(), m_describedKey.constData(),
                    std::size_t(m_describedKey.size())) == 0) {
        if (m_describes)
            notes << m_lines;
        return m_describes;
    }
    m_describedKey.clear();
    m_lines.clear();
    const std::unique_ptr<MAcquisition> acquisition(store.GetCurrentAcquisition());
    m_describes = acquisition && acquisition->GetDescription(m_lines);
    if (keep && acquisition)
        m_describedKey = m_keyBytes.left(m_key.pos());
    if (m_describes)
        notes << m_lines;
    return m_describes;
}
