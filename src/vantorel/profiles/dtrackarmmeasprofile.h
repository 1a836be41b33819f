#pragma once
// "Select Profile for Arm Controlled Meas": which profile a measurement
// controlled by a tracked arm uses, among the store's spatial scans that
// send points, listed in alphabetical order. A tracker without point scans
// offers "Not Supported" alone.
#include "vantorel/profiles/dprofilechoice.h"

class DTrackArmMeasProfile : public DProfileChoice {
    Q_OBJECT
public:
    enum { IDD = 243 };
    enum { IDC_PROFILE_LIST = 1132 };
    static constexpr const char* kPersistKey = "vantorel_DTrackArmMeasProfile";

    explicit DTrackArmMeasProfile(QWidget* parent = nullptr);

    void FillProfileList() override;

protected:
    QString& ChosenName(MeasProfileWrapper& store) const override;

private:
    // Inserts the item where the sorted list keeps it; its position.
    int AddSorted(const QString& text, int profileIndex);
};
