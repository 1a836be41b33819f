#include "kestrane/process/remoteno.h"

#include "kestrane/base/remoteifmreset.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/process/dprog.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr int kBeepError = 48;
constexpr int kBeepDone = 64;

} // namespace

NotificationObject* RemoteNO::MakeNewCopy() const {
    NotificationObject* copy = new RemoteNO;
    *copy = *this;
    return copy;
}

void RemoteNO::InitDialog() {
    if (!m_dialog)
        return;
    SetTitle(Tr("Tracker IFM Remote"));
    m_dialog->StartBusyIndicator();
    m_dialog->ShowItem(IDOK, false);
    const QString name = m_remoteReset ? m_remoteReset->name : QString();
    const QString notes = m_remoteReset ? m_remoteReset->notes : QString();
    SetPromptText(QString::asprintf("%s %s\n%s", qUtf8Printable(Tr("Setting Remote ")),
                                    qUtf8Printable(name), qUtf8Printable(notes)));
}

bool RemoteNO::Start() {
    TrackerLowLevel* driver = m_owner ? m_owner->GetDriver() : nullptr;
    if (!driver || !m_remoteReset)
        return Finish(false);
    driver->ResetMeasurementState();
    if (!driver->IFMGoToWaitLock(m_remoteReset->position))
        return Finish(false);
    if (TrackerTraits(m_owner->GetTrackerType()).remoteNeedsNoBaseline)
        return Finish(true);

    if (!WaitPass(0.5))
        return false;
    SetStatusText(Tr("Measuring Closure Baseline"));
    if (!MeasureBaseline()) {
        m_owner->BeepUser(kBeepError);
        return Finish(false);
    }
    if (!WaitForBaseline())
        return false;
    if (!SetClosureBaseline(m_remoteReset->name)) {
        m_owner->BeepUser(kBeepError);
        return Finish(false);
    }
    m_owner->BeepUser(kBeepDone);
    return Finish(true);
}

bool RemoteNO::OnData(TkrDataSet& data) {
    if (!m_dialog)
        return false;
    return HomeNO::OnData(data);
}
