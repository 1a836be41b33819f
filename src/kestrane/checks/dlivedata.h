#pragma once
// The "Current Position" window: the tracker's current position in large
// text, in the host's working frame as X, Y, Z or in the tracker's own frame
// as distance, azimuth and elevation, polled at an adjustable rate; with a
// button that sends the tracker home. Run modally on the tracker wrapper.
#include "kestrane/dialogs/watchwindow.h"
#include "ulvo/transform.h"

class QSlider;
class QTimer;
class TrackerWrapper;

class DLiveData : public WatchWindow {
    Q_OBJECT
public:
    static constexpr int IDD = 164;
    static constexpr int IDC_HOME = 1004;
    static constexpr int IDC_RATE_SLIDER = 1051;
    static constexpr int IDC_WATCH = 1060;
    static constexpr int IDC_CARTESIAN = 1108;
    static constexpr int IDC_SPHERICAL = 1109;
    static constexpr int IDC_RATE_LEFT = 1114;
    static constexpr int IDC_RATE_RIGHT = 1128;
    static constexpr int IDC_DECIMALS = 3085;
    static constexpr int IDC_DEFAULT = 3091;
    static constexpr UINT_PTR kUpdateTimer = 1025;

    // frame: the working frame, translation in inches. The owner is not
    // owned and must outlive the window.
    DLiveData(TrackerWrapper* owner, const Transform& frame, QWidget* parent = nullptr);

    // One position poll into the display; false when the poll fails (the
    // lines stay) and while another update (of any such window) runs.
    bool Update(bool clear);
    // Timer 1025: an update, unless the wrapper is busy.
    void OnTimer(UINT_PTR id);
    // The period of the update timer in milliseconds, 0 when it is stopped.
    int UpdatePeriod() const;
    // The working frame, translation in metres.
    const Transform& GetFrame() const { return m_frame; }

    int mode = 1; // 0 Cartesian in the working frame, 1 spherical
    int decimals = 4;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    // Enter does nothing.
    void OnOK() override;
    void done(int result) override;

private:
    // The controls' values, quietly: a count that is not a valid number
    // leaves decimals as it was.
    void TakeControlValues();
    int SliderPeriod() const;
    void OnHome();

    TrackerWrapper* m_owner;
    Transform m_frame;
    QSlider* m_slider;
    QTimer* m_timer;
};
