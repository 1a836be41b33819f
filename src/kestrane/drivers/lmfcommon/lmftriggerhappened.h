#pragma once
// The tracker's trigger events as every LMF family takes them: the remote
// control's four buttons and the probe's button reach the host.
#include "vendor/lmf/lmfobjects.h"

class TrackerLowLevel;

// Nothing for a disabled or missing trigger, for a remote-control button
// that was not pressed, or while the alarms dialog is open.
void OnLmfTriggerHappened(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTrigger>& trigger,
                          const lmf::LmfPtr<lmf::LmfTriggerEvent>& event);

// The probe's "Probe Button" trigger as the ATS families take it: its four
// buttons reach the host; nothing for another or a disabled trigger, a
// button that was not pressed, or while the alarms dialog is open.
void OnLmfProbeButtonHappened(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTrigger>& trigger,
                              const lmf::LmfPtr<lmf::LmfTriggerEvent>& event);
