#pragma once
// The total-station driver's hidden window: it hands over the points the
// station sent by itself, runs the polling timers and the keyboard jog.
#include "framework/messenger.h"

#include <QObject>

class RuvavTotalStationLowLevel;

// The six keys of the keyboard jog as the application last saw them: Qt has
// no way to ask for a key's state, so a filter on the application follows
// their presses and releases.
class JogKeys : public QObject {
public:
    JogKeys();
    ~JogKeys() override;

    bool shift = false;
    bool ctrl = false;
    bool left = false;
    bool up = false;
    bool right = false;
    bool down = false;

    bool AnyArrow() const { return left || up || right || down; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class RuvavTotalStationWindowsMessenger : public MessengerWindow {
public:
    static constexpr UINT kFlushPoints = 0x8004;
    static constexpr UINT kMatchReflector = 0x8005;
    static constexpr UINT kSendPosition = 0x8006;

    explicit RuvavTotalStationWindowsMessenger(RuvavTotalStationLowLevel* driver);

    void StartTimers();
    void StopTimers();
    void OnTimer(UINT_PTR id) override;

    bool created = true;

private:
    RuvavTotalStationLowLevel* m_driver;
};
