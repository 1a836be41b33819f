#pragma once
// The owner side of the wrapper's tests: a facade stand-in that records the
// lights, quiet-mode settings and ADM searches it is asked for, with a
// recording program messenger; and a wrapper set up with both and with a
// recording driver in place of the simulator.
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/trackerwrapperowner.h"
#include "kestrane/core/twwindowsmessenger.h"
#include "support/kestrane/recordingdriver.h"
#include "support/kestrane/recordingmessenger.h"

class TestOwner : public TrackerWrapperOwner, public recording::Recorder {
public:
    UBMessenger* GetMessenger() override { return &messenger; }
    void OnBeamBreak() override { Record(QStringLiteral("OnBeamBreak"), {}); }
    void OnBeamReturn() override { Record(QStringLiteral("OnBeamReturn"), {}); }
    void OnBeamSetIFM() override { Record(QStringLiteral("OnBeamSetIFM"), {}); }
    void OnBeamSetADM() override { Record(QStringLiteral("OnBeamSetADM"), {}); }
    void OnSmallAuxLightGreen() override { Record(QStringLiteral("OnSmallAuxLightGreen"), {}); }
    void OnSmallAuxLightRed() override { Record(QStringLiteral("OnSmallAuxLightRed"), {}); }
    void OnSmallAuxLightYellow() override { Record(QStringLiteral("OnSmallAuxLightYellow"), {}); }
    void SetQuietMode(bool on) override {
        Record(QStringLiteral("SetQuietMode"), {recording::Arg(on)});
    }
    void SetQuietModeMin(bool on) override {
        Record(QStringLiteral("SetQuietModeMin"), {recording::Arg(on)});
    }
    void SetQuietModeMinVal(double value) override {
        Record(QStringLiteral("SetQuietModeMinVal"), {recording::Arg(value)});
    }
    bool ADMSearchLock(TkrProcessEndState& endState, double radius, double seedDistance,
                       long timeOut) override {
        Record(QStringLiteral("ADMSearchLock"),
               {recording::Arg(endState.ProcessEndCode), recording::Arg(radius),
                recording::Arg(seedDistance), recording::Arg(timeOut)});
        return Answer(QStringLiteral("ADMSearchLock"));
    }

    RecordingMessenger messenger;
};

// A wrapper of the given tracker type with a test owner and a recording
// driver. The fast update rate keeps the wrapper's end short once its window
// exists.
struct RecordedWrapper {
    explicit RecordedWrapper(int trackerType = 5) {
        wrapper.SetOwner(&owner);
        wrapper.ReplaceDriver(
            [this](TrackerLLCallBack* callback) {
                driver = new RecordingDriver(callback);
                driver->settings.updateRateWhenNotMeasuring = 10.0;
                return driver;
            },
            trackerType);
    }

    TestOwner owner;
    TrackerWrapper wrapper;
    RecordingDriver* driver = nullptr;
};

// Messages that reach the window, as the window sees them.
class MessageSpy {
public:
    explicit MessageSpy(TWWindowsMessenger& window) {
        for (UINT message = WM_APP + 5; message <= WM_APP + 22; ++message) {
            window.OnMessage(message, [this, message](WPARAM wParam, LPARAM lParam) {
                seen.append(
                    QStringLiteral("0x%1,%2,%3").arg(message, 0, 16).arg(wParam).arg(lParam));
                return 0;
            });
        }
    }
    QStringList seen;
};
