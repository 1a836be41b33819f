#pragma once
// "Inclination Value Stream": the AT500's inclination sensor readings as
// they stream in, in large text on a ground coloured by the two range
// flags. The window switches the stream on as it opens and off as it
// closes; the driver keeps at most one.
#include "kestrane/dialogs/watchwindow.h"

class QTimer;
class RuvavLMFAT500LowLevel;

class InclinationStreamDialog : public WatchWindow {
    Q_OBJECT
public:
    static constexpr int IDD = 298;
    static constexpr int IDC_WATCH = 1060;
    static constexpr int IDC_TIME = 3453;
    static constexpr int IDC_VALID_RANGE = 3454;
    static constexpr int IDC_WORKING_RANGE = 3455;
    static constexpr UINT_PTR kUpdateTimer = 1025;
    static constexpr int kUpdatePeriod = 1500; // ms

    // The driver is not owned and must outlive the window.
    InclinationStreamDialog(RuvavLMFAT500LowLevel* driver, ModelessDialogTracker& tracker,
                            QWidget* parent = nullptr);

    // Opens the window for the driver, kept by its bubble-level tracker,
    // and shows it; it deletes itself when closed.
    static InclinationStreamDialog* OpenModeless(RuvavLMFAT500LowLevel* driver);

    // Timer 1025: the latest values, unless the connected driver is busy or
    // another update runs.
    void OnTimer(UINT_PTR id);
    // The period of the update timer in milliseconds, 0 when it is stopped.
    int UpdatePeriod() const;
    // The ground for the two range flags.
    static COLORREF RangeColour(bool inWorkingRange, bool inValidRange);

    // Set while any window of this kind shows new values.
    static bool updating;

protected:
    bool OnInitDialog() override;
    // Closing the window.
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    void ShowValues();

    RuvavLMFAT500LowLevel* m_driver;
    QTimer* m_timer;
};
