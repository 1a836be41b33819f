#pragma once
// "Rotation": turns a total station to typed horizontal and vertical angles
// (degrees, minutes, seconds, or the sliders) or steps it with eight
// direction buttons that repeat while held. Modeless, one per driver.
#include "framework/messenger.h"
#include "framework/ui/dialog.h"
#include "ulvo/modelessdialog.h"

class QSlider;
class RapidFireButton;
class RuvavTotalStationLowLevel;

class DRuvavRotation : public Dialog, public ModelessDialogHelper {
    Q_OBJECT
public:
    static constexpr int IDD = 3451;
    static constexpr int IDC_UP_LEFT = 1029;
    static constexpr int IDC_UP = 1008;
    static constexpr int IDC_UP_RIGHT = 1009;
    static constexpr int IDC_LEFT = 3078;
    static constexpr int IDC_RIGHT = 3450;
    static constexpr int IDC_DOWN_LEFT = 3449;
    static constexpr int IDC_DOWN = 1030;
    static constexpr int IDC_DOWN_RIGHT = 1031;
    static constexpr int IDC_STEP_SLIDER = 1051;
    static constexpr int IDC_V_DEGREES = 3439;
    static constexpr int IDC_V_MINUTES = 3440;
    static constexpr int IDC_V_SECONDS = 3441;
    static constexpr int IDC_V_SLIDER = 3442;
    static constexpr int IDC_H_DEGREES = 3443;
    static constexpr int IDC_H_MINUTES = 3444;
    static constexpr int IDC_H_SECONDS = 3445;
    static constexpr int IDC_H_SLIDER = 3446;
    static constexpr int IDC_APPLY = 3447;
    static constexpr int IDC_X = 3448;
    static constexpr int kSliderMaximum = 3599999;
    static constexpr double kSliderUnit = 0.0001; // degrees

    // Registered with the driver's tracker. Create it with new: once its
    // window has gone the object deletes itself.
    DRuvavRotation(RuvavTotalStationLowLevel* driver, ModelessDialogTracker& tracker,
                   QWidget* parent = nullptr);
    ~DRuvavRotation() override;

    // Creates the window with the user-interface font and shows it.
    bool Open(QWidget* parent = nullptr);
    RapidFireButton* DirectionButton(int id) const;
    QSlider* Slider(int id) const;

    int hDegrees = 0;
    int hMinutes = 0;
    int hSeconds = 0;
    int vDegrees = 0;
    int vMinutes = 0;
    int vSeconds = 0;
    int face = 0; // -1 when unknown
    bool modeless = true;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    // A group box with an angle's three edits and its slider.
    QSlider* AddAngle(int group, const QString& title, int degreesId, int sliderId);
    // Shows an angle as degrees, minutes and seconds.
    static void Split(double angle, int& degrees, int& minutes, int& seconds);
    static double Join(int degrees, int minutes, int seconds);
    static int SliderPosition(double angle);
    void SetSlidersFromFields();
    // Leaving an angle's edit sets its slider from its three edits.
    void OnEditLeft(int degreesId, QSlider* slider);
    void OnSliderReleased(int id);
    void OnApply();
    void OnDirection(int id);
    void Close();

    RuvavTotalStationLowLevel* m_driver;
    MessengerWindow m_messages;
    QSlider* m_hSlider;
    QSlider* m_vSlider;
    QSlider* m_stepSlider;
};
