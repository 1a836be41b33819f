/*
 * Runs a gravity measurement as one straight call: the driver fills in a frame, a name and text
 * lines, and the processor takes them over. Unlike the scans, it has no wait loop and no samples
 * to collect.
 */
#include "kestrane/process/levelmeasno.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/process/dprog.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"

#include <QStringList>

namespace {
constexpr int kBeepError = 48;
constexpr int kBeepDone = 64;
} // namespace

NotificationObject* LevelMeasNO::MakeNewCopy() const {
    NotificationObject* copy = new LevelMeasNO;
    *copy = *this;
    return copy;
}

void LevelMeasNO::InitDialog() {
    if (!m_dialog)
        return;
    SetTitle(UlvoLang.Translate(QStringLiteral("Gravity Reference Measurement")));
    m_dialog->StartBusyIndicator();
}

bool LevelMeasNO::Start() {
    if (!m_dialog)
        return false;
    TrackerLowLevel* driver = m_owner ? m_owner->GetDriver() : nullptr;
    if (!driver || !m_processor)
        return Finish(false);
    driver->ResetMeasurementState();
    ShowMeasuring();
    // The processor may have ended the process; the driver then hears nothing more.
    if (!m_dialog)
        return false;

    Transform frame;
    QString name;
    QStringList lines;
    if (!driver->MeasureLevel(frame, name, lines)) {
        // The driver shows its own error.
        m_owner->BeepUser(kBeepError);
        return Finish(false);
    }
    // The processor can still refuse a measured frame. The process then finishes as failed,
    // without the beep that marks success.
    if (!m_processor->ProcessFrame(frame, name, lines, 0, false))
        return Finish(false);
    m_owner->BeepUser(kBeepDone);
    return Finish(true);
}

// Only refreshes the display. The measurement runs inside Start, so there is no scan to start
// again here.
bool LevelMeasNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    ShowMeasuring();
    return true;
}
