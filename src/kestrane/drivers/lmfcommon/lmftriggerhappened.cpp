/*
 * Sorts tracker trigger events by the trigger's name and passes them to the driver's button
 * handlers. Both entry points drop missing or disabled triggers, then share one helper that maps a
 * button's index to its handler; the B-Probe trigger goes straight to a handler of its own.
 */
#include "kestrane/drivers/lmfcommon/lmftriggerhappened.h"

#include "kestrane/core/alarms.h"
#include "kestrane/core/trackerlowlevel.h"
#include "ulvo/stringhelper.h"
#include "vendor/lmf/lmfenums.h"

using namespace lmf;

namespace {

void PressButton(TrackerLowLevel& driver, const LmfPtr<LmfTriggerEvent>& event) {
    // The missing event is tested first, as the state is read through it. States other than
    // Pressed are dropped, so a release does not count as a second press.
    if (!event || event->State() != LmfTriggerState::Pressed || driver.alarms->dialogOpen)
        return;
    // The index counts from 0 and the handlers from 1: index 2 calls OnTriggerButton3Pressed. An
    // index above 3 does nothing.
    switch (event->ButtonIndex()) {
    case 0:
        driver.OnTriggerButton1Pressed();
        break;
    case 1:
        driver.OnTriggerButton2Pressed();
        break;
    case 2:
        driver.OnTriggerButton3Pressed();
        break;
    case 3:
        driver.OnTriggerButton4Pressed();
        break;
    default:
        break;
    }
}

} // namespace

void OnLmfTriggerHappened(TrackerLowLevel& driver, const LmfPtr<LmfTrigger>& trigger,
                          const LmfPtr<LmfTriggerEvent>& event) {
    if (!trigger || !IsVariantTrue(trigger->Enabled()->Value()))
        return;
    const QString name = trigger->Name();
    // This trigger stands for a single button, so the event is not consulted: a missing event, its
    // state and the open alarms dialog make no difference here.
    if (StringHelper::NameCompare(name, QStringLiteral("B-Probe Button"))) {
        driver.OnTriggerButtonPressed();
        return;
    }
    if (!StringHelper::NameCompare(name, QStringLiteral("Remote Control")))
        return;
    PressButton(driver, event);
}

void OnLmfProbeButtonHappened(TrackerLowLevel& driver, const LmfPtr<LmfTrigger>& trigger,
                              const LmfPtr<LmfTriggerEvent>& event) {
    if (!trigger || !StringHelper::NameCompare(trigger->Name(), QStringLiteral("Probe Button")))
        return;
    if (!IsVariantTrue(trigger->Enabled()->Value()))
        return;
    PressButton(driver, event);
}
