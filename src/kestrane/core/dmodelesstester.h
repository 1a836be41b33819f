#pragma once
// The modeless wait window: shows a caption and a text while the caller's
// running flag stays set, closes itself once the flag drops, and lets the
// operator stop the host's measurement.
//
// The window shares the running flag with the caller, so either may go
// first without leaving the other a dangling flag.
#include "framework/ui/dialog.h"
#include "ulvo/modelessdialog.h"

#include <QBasicTimer>
#include <QString>
#include <memory>

class TrackerWrapperOwner;

class DModelessTester : public Dialog, public ModelessDialogHelper {
    Q_OBJECT
public:
    static constexpr int IDD = 133;
    static constexpr int IDC_TEXT = 3470;
    static constexpr int IDC_STOP_VX_MEASUREMENT = 1024;
    static constexpr UINT_PTR kCheckTimer = 1027;
    static constexpr int kCheckPeriodMs = 500;

    // Tracked by the opener's tracker. The owner (whose messenger is asked
    // to stop the measurement) is not owned and may be null. Create it with
    // new: once its window has gone the object deletes itself.
    DModelessTester(ModelessDialogTracker& tracker, TrackerWrapperOwner* owner,
                    std::shared_ptr<const bool> running, const QString& caption,
                    const QString& text, QWidget* parent = nullptr);
    ~DModelessTester() override;

    // Creates the window with the user-interface font and shows it.
    bool Open(QWidget* parent = nullptr);

    // Timer 1027: closes the window once the flag is down (a missing flag
    // counts as down), else looks again in 500 ms.
    void OnTimer(UINT_PTR id);
    bool IsCheckTimerRunning() const { return m_checkTimer.isActive(); }

protected:
    bool OnInitDialog() override;
    // Enter does nothing: ending the dialog would hide the window without
    // destroying it.
    void OnOK() override;
    // Esc destroys the window.
    void OnCancel() override;
    void PostNcDestroy() override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnStopVXMeasurement();
    // Through the tracker, which lets the window go; directly once another
    // window has taken the tracker.
    void Close();

    TrackerWrapperOwner* m_owner;
    std::shared_ptr<const bool> m_running;
    QString m_caption;
    QString m_text;
    QBasicTimer m_checkTimer;
};
