// The wrapper's part of the settings archive.
#include "kestrane/core/trackerwrapper.h"

#include "framework/archive.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/base/remoteifmresetset.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/devices/tkrweatherparams.h"
#include "kestrane/model/msinglept.h"

#include <cstdint>

namespace {

// Two fields the record keeps for older readers.
constexpr double kReservedDouble = 1.0;
constexpr BYTE kReservedByte = 0;

} // namespace

void TrackerWrapper::Serialize(CArchive& ar) {
    // A record that ends early or fails its checks leaves the wrapper, its
    // driver and the units as they were.
    SerializeAllOrNothing(
        ar, [this](CArchive& record) { StoreRecord(record); },
        [this](CArchive& record) { LoadRecord(record); });
}

void TrackerWrapper::SerializeDriverRecord(CArchive& ar) {
    if (m_driver) {
        m_driver->Serialize(ar);
        return;
    }
    // Without a driver a default driver base's record keeps the layout.
    TrackerLowLevel placeholder;
    placeholder.Serialize(ar);
}

void TrackerWrapper::StoreRecord(CArchive& ar) {
    Units units;
    units.Serialize(ar);
    SerializeDriverRecord(ar);
    m_remoteResets->Serialize(ar);
    m_remoteResetAcquisition->Serialize(ar);
    ar << kRecordVersion << m_useNearestRemote;
    m_weatherParams->Serialize(ar);
    ar << kReservedDouble << kReservedByte;
    ar << std::int32_t(m_rmsDecimalPlaces) << m_rmsWarningLimit << m_rmsOutLimit;
    ar << m_dontUseOutOfTolerance << m_rmsMonitorWasOpen;
}

void TrackerWrapper::LoadRecord(CArchive& ar) {
    Units units;
    units.Serialize(ar);
    SerializeDriverRecord(ar);
    m_remoteResets->Serialize(ar);
    m_remoteResetAcquisition->Serialize(ar);
    BYTE version = 0;
    ar >> version >> m_useNearestRemote;
    if (version >= 1)
        m_weatherParams->Serialize(ar);
    if (version >= 2) {
        double reservedDouble = 0.0;
        BYTE reservedByte = 0;
        ar >> reservedDouble >> reservedByte;
    }
    if (version >= 3) {
        std::int32_t places = 0;
        ar >> places >> m_rmsWarningLimit >> m_rmsOutLimit >> m_dontUseOutOfTolerance;
        m_rmsDecimalPlaces = places;
    }
    if (version >= 4)
        ar >> m_rmsMonitorWasOpen;
}
