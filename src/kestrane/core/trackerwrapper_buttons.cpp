// The instrument's button events, relayed to the host messenger.
#include "kestrane/core/trackerwrapper.h"

#include "framework/log.h"
#include "kestrane/core/twwindowsmessenger.h"
#include "kestrane/core/ubmessenger.h"

namespace {

using ButtonRelay = void (UBMessenger::*)();

// The host messenger's operation for a button message, or null.
ButtonRelay ButtonRelayFor(UINT message) {
    // The subtraction is unsigned, so a message below WM_APP wraps to a huge number and ends in
    // the default case. WM_APP + 9 gives 9 and picks OnTriggerButton2Pressed. These numbers must
    // stay in step with the TWWindowsMessenger constants that the button handlers post.
    switch (message - WM_APP) {
    case 7:
        return &UBMessenger::OnTriggerButtonPressed;
    case 8:
        return &UBMessenger::OnTriggerButton1Pressed;
    case 9:
        return &UBMessenger::OnTriggerButton2Pressed;
    case 10:
        return &UBMessenger::OnTriggerButton3Pressed;
    case 11:
        return &UBMessenger::OnTriggerButton4Pressed;
    case 16:
        return &UBMessenger::OnRuvavScannerButton1Pressed;
    case 17:
        return &UBMessenger::OnRuvavScannerButton2Pressed;
    case 18:
        return &UBMessenger::OnRuvavScannerButton3Pressed;
    case 19:
        return &UBMessenger::OnRuvavScannerButton4Pressed;
    case 20:
        return &UBMessenger::OnAPIButtonEvent1;
    case 21:
        return &UBMessenger::OnAPIButtonEvent2;
    case 22:
        return &UBMessenger::OnAPIButtonEvent3;
    default:
        return nullptr;
    }
}

} // namespace

// Only queues a message. The host is called later, when OnWindowMessage receives it and looks up
// the relay.
void TrackerWrapper::OnTriggerButtonPressed() {
    PostToWindow(TWWindowsMessenger::kTriggerButtonMessage);
}

void TrackerWrapper::OnTriggerButton1Pressed() {
    PostToWindow(TWWindowsMessenger::kTriggerButton1Message);
}

// Buttons 2 to 4 are offsets from the button 1 constant, so the four message numbers must stay
// consecutive and in button order.
void TrackerWrapper::OnTriggerButton2Pressed() {
    PostToWindow(TWWindowsMessenger::kTriggerButton1Message + 1);
}

void TrackerWrapper::OnTriggerButton3Pressed() {
    PostToWindow(TWWindowsMessenger::kTriggerButton1Message + 2);
}

void TrackerWrapper::OnTriggerButton4Pressed() {
    PostToWindow(TWWindowsMessenger::kTriggerButton1Message + 3);
}

void TrackerWrapper::OnRuvavScannerButton1Pressed() {
    PostToWindow(TWWindowsMessenger::kScannerButton1Message);
}

void TrackerWrapper::OnRuvavScannerButton2Pressed() {
    PostToWindow(TWWindowsMessenger::kScannerButton1Message + 1);
}

void TrackerWrapper::OnRuvavScannerButton3Pressed() {
    PostToWindow(TWWindowsMessenger::kScannerButton1Message + 2);
}

void TrackerWrapper::OnRuvavScannerButton4Pressed() {
    PostToWindow(TWWindowsMessenger::kScannerButton1Message + 3);
}

void TrackerWrapper::OnAPIButtonEvent1() {
    PostToWindow(TWWindowsMessenger::kAPIButton1Message);
}

void TrackerWrapper::OnAPIButtonEvent2() {
    PostToWindow(TWWindowsMessenger::kAPIButton1Message + 1);
}

void TrackerWrapper::OnAPIButtonEvent3() {
    PostToWindow(TWWindowsMessenger::kAPIButton1Message + 2);
}

void TrackerWrapper::PostToWindow(UINT message) {
    // Before start-up there is no window, and the message goes nowhere.
    if (!m_messenger->IsWindowCreated() || !m_messenger->PostMessage(message)) {
        // One warning covers both a window not yet created and a failed post. The number is logged
        // in hex, padded to four digits, so WM_APP + 7 reads 0x8007.
        AppLog::Warning(QStringLiteral("TrackerWrapper: no messenger window for message 0x%1.")
                            .arg(message, 4, 16, QLatin1Char('0')));
    }
}

bool TrackerWrapper::OnWindowMessage(UINT message) {
    if (message == TWWindowsMessenger::kAutoHomeMessage) {
        AutoHomeAfterBeamBreak();
        return true;
    }
    if (message == TWWindowsMessenger::kAutoSearchMessage) {
        AutoSearchAfterBeamBreak();
        return true;
    }
    const ButtonRelay relay = ButtonRelayFor(message);
    // False leaves the message to the caller, as it is neither a beam-break message nor a button.
    if (!relay)
        return false;
    // The host is looked up on delivery, not when the button was pressed, so it may be null by
    // now.
    if (UBMessenger* host = GetHostMessenger())
        (host->*relay)();
    else
        LogWithoutOwner("button event");
    // A recognised button counts as handled even when there was no host to tell.
    return true;
}
