// The status lights the driver sets in the host.
#include "kestrane/core/trackerwrapper.h"

#include "framework/log.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapperowner.h"

// Passes the driver's beam and distance events to the owner as light changes, and picks the
// weather light's colour from the current weather source. Each setter tests m_owner first and,
// without one, just writes a line to the log, so the wrapper can run with no owner attached.
void TrackerWrapper::LogWithoutOwner(const char* report) {
    AppLog::Info(QStringLiteral("TrackerWrapper: %1 without an owner.").arg(QLatin1String(report)));
}

void TrackerWrapper::SetTrafficLightRed() {
    if (m_owner)
        m_owner->OnBeamBreak();
    else
        LogWithoutOwner("beam broken");
}

void TrackerWrapper::SetTrafficLightYellow() {
    if (m_owner)
        m_owner->OnBeamReturn();
    else
        LogWithoutOwner("beam returned");
}

void TrackerWrapper::SetTrafficLightIFM() {
    if (m_owner)
        m_owner->OnBeamSetIFM();
    else
        LogWithoutOwner("valid IFM distance");
}

void TrackerWrapper::SetTrafficLightADM() {
    if (m_owner)
        m_owner->OnBeamSetADM();
    else
        LogWithoutOwner("valid ADM distance");
}

// The source is asked for anew on each call and nothing is cached, so call this again after a
// change of source.
void TrackerWrapper::SetWeatherSourceLight() {
    if (!m_owner) {
        LogWithoutOwner("weather source light");
        return;
    }
    switch (GetWeatherSource()) {
    case TrackerLowLevel::weatherManual:
        m_owner->OnSmallAuxLightYellow();
        break;
    case TrackerLowLevel::weatherInternal:
    case TrackerLowLevel::weatherExternal:
        m_owner->OnSmallAuxLightGreen();
        break;
    // Any value not named above ends here and shows red.
    default:
        m_owner->OnSmallAuxLightRed();
        break;
    }
}
