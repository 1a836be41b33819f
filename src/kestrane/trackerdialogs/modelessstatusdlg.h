#pragma once
// What the modeless tracker status windows share: at most one per driver
// (the driver's tracker keeps it), an update at opening and on timer 1035
// while the window exists, and a closing flag. An update runs driver calls
// that pump messages, so the window may be closed inside one: the update
// then ends without touching the window, the timer stays stopped, and the
// object is deleted only once the update has returned.
#include "framework/ui/dialog.h"
#include "kestrane/trackerdialogs/clocktimer.h"
#include "ulvo/modelessdialog.h"

#include <QString>
#include <functional>

class TrackerLowLevel;

class ModelessStatusDlg : public Dialog, public ModelessDialogHelper {
    Q_OBJECT

public:
    static constexpr UINT_PTR kUpdateTimer = 1035;

    ~ModelessStatusDlg() override;

    // Creates the window with the user-interface font and shows it; false
    // when it was created before. Create it with new: once its window has
    // gone the object deletes itself.
    bool Open();

    // Timer 1035: an update, then the timer again while the window exists.
    void OnTimer(UINT_PTR id);
    // The period of the update timer in milliseconds, 0 when it is stopped.
    int UpdatePeriod() const { return m_timer.Period(); }
    // Set once the window is destroyed.
    bool IsClosing() const { return m_closing; }

protected:
    // The driver is not owned and must outlive the window.
    ModelessStatusDlg(int idd, const QString& persistKey, TrackerLowLevel* driver,
                      ModelessDialogTracker& tracker, int periodMs, QWidget* parent);

    bool OnInitDialog() override;
    // Enter does nothing: ending the dialog would hide the window without
    // destroying it.
    void OnOK() override;
    // Closing destroys the window.
    void OnCancel() override;
    void PostNcDestroy() override;

    // One reading of the driver into the controls; it looks at IsClosing()
    // after each driver call.
    virtual void Update() = 0;
    // Runs driver calls that pump messages: should the window close
    // meanwhile, the object is deleted only after they have returned.
    void KeepAliveDuring(const std::function<void()>& calls);
    void StopTimer() { m_timer.Stop(); }
    void StartTimer() { m_timer.Start(m_period); }

    TrackerLowLevel* m_driver;

private:
    ClockTimer m_timer;
    int m_period;
    bool m_closing = false;
    int m_driverCalls = 0;
    bool m_deleteAfterCalls = false;
};
