#pragma once
// The "RMS Monitor" window: the RMS of each discrete point measured, in
// large text on a ground coloured against a warning level and an out level,
// with the switch that makes out-of-tolerance points be discarded. It has no
// timer: the tracker wrapper pushes values into it, keeps its settings
// between openings and keeps the one open window with its tracker.
#include "kestrane/dialogs/watchwindow.h"

#include <QString>

class QLineEdit;
class TrackerWrapper;

class DRMSMonitor : public WatchWindow {
    Q_OBJECT
public:
    static constexpr int IDD = 3054;
    static constexpr int IDC_DONT_USE = 3064;
    static constexpr int IDC_WARNING = 3170;
    static constexpr int IDC_WATCH = 3239;
    static constexpr int IDC_WARNING_LABEL = 3240;
    static constexpr int IDC_OUT_LABEL = 3241;
    static constexpr int IDC_OUT = 3242;
    static constexpr int IDC_DECIMALS = 3243;
    static constexpr int IDC_DEFAULT = 1110;

    // The owner is not owned and must outlive the window, or close it
    // through the tracker first.
    DRMSMonitor(TrackerWrapper* owner, ModelessDialogTracker& tracker, QWidget* parent = nullptr);

    // Opens a modeless monitor kept by tracker with the owner's settings
    // (levels in metres) and shows it; the window deletes itself when
    // closed.
    static DRMSMonitor* OpenModeless(TrackerWrapper* owner, ModelessDialogTracker& tracker,
                                     int decimals, double warningMetres, double outMetres,
                                     bool dontUseOut);

    // Shows rms (metres) coloured against the levels and writes the levels
    // and the switch back into the owner. False when the point is out of
    // tolerance and is not to be used, and while another ShowRMS runs.
    bool ShowRMS(double rms);
    // The second line.
    void SetMessageText(const QString& text);
    // Empties both lines on the button-face colour.
    void ClearDisplay();
    void MinimizeWindow();
    void RestoreWindow();
    // The owner's settings as they are now in the window: levels in metres.
    void GetSettings(double& warningMetres, double& outMetres, bool& dontUseOut);
    // Sets the levels (metres) and the switch and shows them.
    void SetSettings(double warningMetres, double outMetres, bool dontUseOut);
    // Takes the controls and writes the decimals, both levels and the switch
    // into the owner.
    void StoreSettings();

    // Shown at once in tool-bar mode too, the window then hides again and
    // records unseen.
    void setVisible(bool visible) override;

    int lineCount = 2;
    double warningLevel = 0.0; // current distance unit
    double outLevel = 0.0;     // current distance unit
    int dontUse = 0;           // "Don't Use Out of Tol. Pt."
    int decimals = 4;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    // Enter: the default button has no command.
    void OnOK() override;
    // Closing the window.
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    // The edits and the check box, quietly: text that is not a valid
    // number leaves its member as it was.
    void TakeControlValues();
    // Sets the levels in metres and shows them in the distance unit.
    void GiveLevels(double warningMetres, double outMetres);

    TrackerWrapper* m_owner;
    // The levels in metres as the window takes them, and as they were given
    // with the levels shown for them: a level whose edit shows what it was
    // given keeps its metres to the bit.
    double m_warningMetres = 0.0;
    double m_outMetres = 0.0;
    double m_warningGivenMetres = 0.0;
    double m_outGivenMetres = 0.0;
    double m_warningGiven = 0.0;
    double m_outGiven = 0.0;
    QLineEdit* m_warningEdit;
    QLineEdit* m_outEdit;
};
