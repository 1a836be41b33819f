// The facade's record in the settings archive and the display units the
// program sets through it.
#include "kestrane/core/tkruserbox.h"

#include "framework/archive.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/admcheck_cal.h"
#include "kestrane/checks/ballbar.h"
#include "kestrane/checks/closure.h"
#include "kestrane/checks/drift.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "kestrane/checks/reflectorcenter.h"
#include "kestrane/checks/twoface.h"
#include "kestrane/core/trackerwrapper.h"
#include "plimbar/gfitprofilewrapper.h"

#include <cstdint>

void TkrUserBox::Serialize(CArchive& ar) {
    // A record that ends early or fails its checks leaves the facade, its
    // wrapper and its checks as they were.
    SerializeAllOrNothing(
        ar, [this](CArchive& record) { StoreRecord(record); },
        [this](CArchive& record) { LoadRecord(record); });
}

void TkrUserBox::SerializeParts(CArchive& ar) {
    m_wrapper->Serialize(ar);
    m_closure->Serialize(ar);
    m_admCheck->Serialize(ar);
    m_ifmCheck->Serialize(ar);
    m_ballBar->Serialize(ar);
    m_drift->Serialize(ar);
    m_twoFace->Serialize(ar);
}

void TkrUserBox::StoreRecord(CArchive& ar) {
    SerializeParts(ar);
    ar << kRecordVersion << m_quietMode << std::int32_t(m_liveDataDecimalPlaces);
    ar << m_quietModeMin << m_quietModeMinVal;
    m_reflectorCenter->Serialize(ar);
    ar << m_deletePtConfirmationOff << m_toolBarMode;
}

void TkrUserBox::LoadRecord(CArchive& ar) {
    SerializeParts(ar);
    // A later version reads as the newest this facade knows.
    BYTE version = 0;
    ar >> version;
    if (version >= 1)
        ar >> m_quietMode;
    if (version >= 2) {
        std::int32_t places = 0;
        ar >> places;
        m_liveDataDecimalPlaces = places;
    }
    if (version >= 3)
        ar >> m_quietModeMin >> m_quietModeMinVal;
    if (version >= 4)
        m_reflectorCenter->Serialize(ar);
    if (version >= 5)
        ar >> m_deletePtConfirmationOff;
    if (version >= 6)
        ar >> m_toolBarMode;
}

// ---- Display units -------------------------------------------------------------

namespace {

// A unit out of range is refused and changes nothing.
bool SetUnit(int& current, int count, int unit) {
    if (unit < 0 || unit >= count)
        return false;
    current = unit;
    return true;
}

} // namespace

void TkrUserBox::EditUnits() {
    Units::Edit();
}

bool TkrUserBox::SetDistUnit(int unit) {
    if (!SetUnit(Units::distunit, Units::kDistUnits, unit))
        return false;
    // The fitting library reports in the same unit: display units per inch.
    GFitProfileWrapper().SetLinearDisplayUnits(Units::InchesToLocal / Units::UnitToMeters[unit],
                                               Units::DistUnitNames[unit]);
    return true;
}

bool TkrUserBox::SetAngUnit(int unit) {
    return SetUnit(Units::angunit, Units::kAngUnits, unit);
}

bool TkrUserBox::SetPressUnit(int unit) {
    return SetUnit(Units::pressunit, Units::kPressUnits, unit);
}

bool TkrUserBox::SetTempUnit(int unit) {
    return SetUnit(Units::tempunit, Units::kTempUnits, unit);
}
