#include "kestrane/process/changefaceno.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/process/dprog.h"
#include "ulvo/ulvolang.h"

NotificationObject* ChangeFaceNO::MakeNewCopy() const {
    NotificationObject* copy = new ChangeFaceNO;
    *copy = *this;
    return copy;
}

void ChangeFaceNO::InitDialog() {
    if (!m_dialog)
        return;
    SetTitle(UlvoLang.Translate(QStringLiteral("Tracker Change Face")));
    m_dialog->StartBusyIndicator();
    m_dialog->ShowItem(IDOK, false);
    SetPromptText(UlvoLang.Translate(QStringLiteral("\nChanging Face")));
}

bool ChangeFaceNO::Start() {
    TrackerLowLevel* driver = m_owner ? m_owner->GetDriver() : nullptr;
    if (!driver)
        return Finish(false);
    driver->ResetMeasurementState();
    return Finish(driver->ChangeFace());
}
