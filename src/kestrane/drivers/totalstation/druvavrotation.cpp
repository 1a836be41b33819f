/*
 * Turns a total station to chosen angles, either typed or set by slider and then applied, or
 * stepped by direction buttons that move at once. Edits, sliders and the six integer fields show
 * the same two angles, and the handlers carry a change in one over to the others. Held buttons
 * report through m_messages, whose handlers lead to the same OnDirection as a click. OnDirection
 * starts from the angle the driver reports, not from the typed one. The face stored at the press
 * decides which way a vertical step runs.
 */
#include "kestrane/drivers/totalstation/druvavrotation.h"

#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/drivers/totalstation/rapidfirebutton.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "ulvo/dialoghelper.h"
#include "ulvo/dlgfontcode.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <cmath>

namespace {

constexpr int kHorizontalGroup = 1;
constexpr int kVerticalGroup = 2;
constexpr int kDirectionGroup = 3;

// One direction button: its id and caption, its cell in the step grid, and the sign of its move on
// each axis, where 0 leaves that axis alone.
struct Direction {
    int id;
    const char* text;
    int row;
    int column;
    int horizontal; // -1 left, 1 right
    int vertical;   // -1 up, 1 down
};

// Drives the creation of the buttons, their bold text and the lookup by id, so a new direction
// needs only a row here and an id. The middle cell (1, 1) stays empty.
constexpr Direction kDirections[] = {
    {DRuvavRotation::IDC_UP_LEFT, "\\", 0, 0, -1, -1},
    {DRuvavRotation::IDC_UP, "^", 0, 1, 0, -1},
    {DRuvavRotation::IDC_UP_RIGHT, "/", 0, 2, 1, -1},
    {DRuvavRotation::IDC_LEFT, "<", 1, 0, -1, 0},
    {DRuvavRotation::IDC_RIGHT, ">", 1, 2, 1, 0},
    {DRuvavRotation::IDC_DOWN_LEFT, "/", 2, 0, -1, 1},
    {DRuvavRotation::IDC_DOWN, "v", 2, 1, 0, 1},
    {DRuvavRotation::IDC_DOWN_RIGHT, "\\", 2, 2, 1, 1},
};

// Gives null for an id that is not in the table, which OnDirection treats as nothing to do.
const Direction* FindDirection(int id) {
    for (const Direction& direction : kDirections)
        if (direction.id == id)
            return &direction;
    return nullptr;
}

// Brings a sum past a full turn back into range: 350 + 20 = 370 becomes 10.
double AddWrapped(double angle, double step) {
    return std::fmod(angle + step, 360.0);
}

// Adds one turn to a negative result: 5 - 20 = -15 becomes 345. One turn is enough for angles from
// 0 up, as OnDirection steps by at most 20 degrees.
double SubtractWrapped(double angle, double step) {
    const double turned = angle - step;
    return turned < 0.0 ? turned + 360.0 : turned;
}

} // namespace

DRuvavRotation::DRuvavRotation(RuvavTotalStationLowLevel* driver, ModelessDialogTracker& tracker,
                               QWidget* parent)
    : Dialog(IDD, parent), ModelessDialogHelper(tracker, this), m_driver(driver),
      m_messages(QString(), this) {
    SetPersistKey(QStringLiteral("DRuvavRotation"));
    SetWindowText(QStringLiteral("Rotation"));
    m_hSlider =
        AddAngle(kHorizontalGroup, QStringLiteral("Horizontal"), IDC_H_DEGREES, IDC_H_SLIDER);
    m_vSlider = AddAngle(kVerticalGroup, QStringLiteral("Vertical"), IDC_V_DEGREES, IDC_V_SLIDER);
    addGroup(kDirectionGroup, QStringLiteral("Step"), Place{2, 0});
    for (const Direction& direction : kDirections) {
        auto* button = new RapidFireButton(QString::fromLatin1(direction.text));
        // The button sends its messages to m_messages under its own id, which is how the
        // WM_COMMAND handler below knows the direction.
        button->SetWindow(&m_messages, direction.id);
        addControl(direction.id, button,
                   Place{direction.row, direction.column, 1, 1, kDirectionGroup});
        connect(button, &QAbstractButton::clicked, this,
                [this, id = direction.id] { OnDirection(id); });
    }
    m_stepSlider = new QSlider(Qt::Horizontal);
    addControl(IDC_STEP_SLIDER, m_stepSlider, Place{3, 0, 1, 3, kDirectionGroup});
    addButton(IDC_APPLY, QStringLiteral("Apply"), Place{3, 0});
    addButton(IDC_X, QStringLiteral("X"), Place{3, 1});

    OnCommand(IDC_APPLY, [this] { OnApply(); });
    // Leaving any of the three edits refreshes the slider from all three, so each one passes the
    // degrees id as the start of its group.
    for (const int id : {IDC_H_DEGREES, IDC_H_MINUTES, IDC_H_SECONDS})
        connect(qobject_cast<QLineEdit*>(GetDlgItem(id)), &QLineEdit::editingFinished, this,
                [this] { OnEditLeft(IDC_H_DEGREES, m_hSlider); });
    for (const int id : {IDC_V_DEGREES, IDC_V_MINUTES, IDC_V_SECONDS})
        connect(qobject_cast<QLineEdit*>(GetDlgItem(id)), &QLineEdit::editingFinished, this,
                [this] { OnEditLeft(IDC_V_DEGREES, m_vSlider); });
    connect(m_hSlider, &QSlider::sliderReleased, this, [this] { OnSliderReleased(IDC_H_SLIDER); });
    connect(m_vSlider, &QSlider::sliderReleased, this, [this] { OnSliderReleased(IDC_V_SLIDER); });
    // The face is asked for once per press and kept, so the steps that follow use the stored value
    // instead of querying the instrument each time.
    m_messages.OnMessage(RapidFireButton::kPressed, [this](WPARAM, LPARAM) {
        face = m_driver ? m_driver->QueryFaceNumber() : -1;
        return LRESULT(0);
    });
    m_messages.OnMessage(WM_COMMAND, [this](WPARAM id, LPARAM) {
        OnDirection(int(id));
        return LRESULT(0);
    });
}

// Covers an object deleted without passing through PostNcDestroy; on the normal closing path this
// is the second call.
DRuvavRotation::~DRuvavRotation() {
    m_messages.DestroyWindow();
}

// The group number also sets the row: group 1 goes to row 0 and group 2 to row 1. Each unit takes
// two columns, edit and label, which is why the slider spans six.
QSlider* DRuvavRotation::AddAngle(int group, const QString& title, int degreesId, int sliderId) {
    addGroup(group, title, Place{group - kHorizontalGroup, 0});
    const char* const units[] = {"deg", "min", "sec"};
    for (int i = 0; i < 3; ++i) {
        // Degrees, minutes and seconds have consecutive ids.
        addEdit(degreesId + i, Place{0, 2 * i, 1, 1, group});
        addStatic(IDC_STATIC, QString::fromLatin1(units[i]), Place{0, 2 * i + 1, 1, 1, group});
    }
    auto* slider = new QSlider(Qt::Horizontal);
    addControl(sliderId, slider, Place{1, 0, 1, 6, group});
    return slider;
}

bool DRuvavRotation::Open(QWidget* parent) {
    return DlgFontCode::PreModelessWithFont(this, parent);
}

RapidFireButton* DRuvavRotation::DirectionButton(int id) const {
    return qobject_cast<RapidFireButton*>(GetDlgItem(id));
}

QSlider* DRuvavRotation::Slider(int id) const {
    return qobject_cast<QSlider*>(GetDlgItem(id));
}

// If there is no driver or it cannot give its angles, the dialog still opens, with its fields as
// they were.
bool DRuvavRotation::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this, TrackerDialogLook{false, true, false});
    DialogHelper::MakeAllGroupBoxesBold(this);
    for (const Direction& direction : kDirections)
        DialogHelper::MakeControlBold(GetDlgItem(direction.id));
    // The step slider starts at 6, which OnDirection turns into 12 degrees.
    m_stepSlider->setRange(0, 10);
    m_stepSlider->setValue(6);
    // The ranges must be set before any position, because QSlider clamps a value to its current
    // range.
    m_hSlider->setRange(0, kSliderMaximum);
    m_vSlider->setRange(0, kSliderMaximum);
    ShowItem(IDC_X, false);
    double horizontal = 0.0;
    double vertical = 0.0;
    if (!m_driver || !m_driver->GetAngle(horizontal, vertical))
        return true;
    Split(horizontal, hDegrees, hMinutes, hSeconds);
    Split(vertical, vDegrees, vMinutes, vSeconds);
    UpdateData(false);
    SetSlidersFromFields();
    return true;
}

// The limits make UpdateData(true) fail on an entry such as 60 minutes, and both OnApply and
// OnDirection then send no move.
void DRuvavRotation::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_H_DEGREES, hDegrees);
    DDV_MinMaxInt(dx, hDegrees, 0, 359);
    DDX_Text(dx, IDC_H_MINUTES, hMinutes);
    DDV_MinMaxInt(dx, hMinutes, 0, 59);
    DDX_Text(dx, IDC_H_SECONDS, hSeconds);
    DDV_MinMaxInt(dx, hSeconds, 0, 59);
    DDX_Text(dx, IDC_V_DEGREES, vDegrees);
    DDV_MinMaxInt(dx, vDegrees, 0, 359);
    DDX_Text(dx, IDC_V_MINUTES, vMinutes);
    DDV_MinMaxInt(dx, vMinutes, 0, 59);
    DDX_Text(dx, IDC_V_SECONDS, vSeconds);
    DDV_MinMaxInt(dx, vSeconds, 0, 59);
}

// Cuts off at each stage instead of rounding, so minutes and seconds never reach 60 and any
// fraction of a second is dropped. For 10.0625: 10 degrees, 0.0625 * 60 = 3.75 gives 3 minutes,
// 0.75 * 60 gives 45 seconds.
void DRuvavRotation::Split(double angle, int& degrees, int& minutes, int& seconds) {
    const double whole = std::trunc(angle);
    const double m = (angle - whole) * 60.0;
    degrees = int(whole);
    minutes = int(std::trunc(m));
    seconds = int(std::trunc((m - minutes) * 60.0));
}

// The reverse of Split: 10, 3, 45 gives 3 / 60 + 10 + 45 / 3600 = 10.0625.
double DRuvavRotation::Join(int degrees, int minutes, int seconds) {
    return minutes / 60.0 + degrees + seconds / 3600.0;
}

// One position is 0.0001 degree, or 0.36 of a second, so whole seconds stay distinguishable.
// Anything finer is cut off: 90.00005 gives 900000.
int DRuvavRotation::SliderPosition(double angle) {
    return int(std::trunc(angle / kSliderUnit));
}

void DRuvavRotation::SetSlidersFromFields() {
    m_hSlider->setValue(SliderPosition(Join(hDegrees, hMinutes, hSeconds)));
    m_vSlider->setValue(SliderPosition(Join(vDegrees, vMinutes, vSeconds)));
}

// Reads the edits directly without validation and leaves the integer fields alone; those are
// filled by the next UpdateData(true). The slider clamps a value beyond its range.
void DRuvavRotation::OnEditLeft(int degreesId, QSlider* slider) {
    slider->setValue(
        SliderPosition(Join(int(GetDlgItemInt(degreesId)), int(GetDlgItemInt(degreesId + 1)),
                            int(GetDlgItemInt(degreesId + 2)))));
}

void DRuvavRotation::OnSliderReleased(int id) {
    const bool horizontal = id == IDC_H_SLIDER;
    int& degrees = horizontal ? hDegrees : vDegrees;
    int& minutes = horizontal ? hMinutes : vMinutes;
    int& seconds = horizontal ? hSeconds : vSeconds;
    // Only whole seconds survive: position 900001 is 90.0001 degrees and shows as 90, 0, 0.
    // Nothing is sent to the driver until Apply.
    Split(Slider(id)->value() * kSliderUnit, degrees, minutes, seconds);
    SetDlgItemInt(horizontal ? IDC_H_DEGREES : IDC_V_DEGREES, UINT(degrees));
    SetDlgItemInt(horizontal ? IDC_H_MINUTES : IDC_V_MINUTES, UINT(minutes));
    SetDlgItemInt(horizontal ? IDC_H_SECONDS : IDC_V_SECONDS, UINT(seconds));
}

void DRuvavRotation::OnApply() {
    // Disabled while the move is requested so that it cannot be pressed again, and enabled again
    // even when validation fails.
    EnableItem(IDC_APPLY, false);
    if (UpdateData(true) && m_driver)
        m_driver->PositionToAngles(Join(hDegrees, hMinutes, hSeconds),
                                   Join(vDegrees, vMinutes, vSeconds));
    EnableItem(IDC_APPLY, true);
}

// Shared by single clicks and by repeats from a held button. The typed values must pass
// validation, but they are then replaced by the instrument's angle plus the step.
void DRuvavRotation::OnDirection(int id) {
    const Direction* direction = FindDirection(id);
    if (!direction || !m_driver || !UpdateData(true))
        return;
    const int slider = m_stepSlider->value();
    // Position 0 of the step slider switches stepping off.
    if (slider == 0)
        return;
    double horizontal = 0.0;
    double vertical = 0.0;
    if (!m_driver->GetAngle(horizontal, vertical))
        return;
    // Position 1 gives 1 degree; from 2 on it is twice the position, so 2 gives 4, 6 gives 12 and
    // 10 gives 20.
    const double step = slider == 1 ? 1.0 : 2.0 * slider;
    if (direction->horizontal > 0)
        horizontal = AddWrapped(horizontal, step);
    else if (direction->horizontal < 0)
        horizontal = SubtractWrapped(horizontal, step);
    // Which way the vertical angle runs depends on the face; with the face
    // unknown it stays.
    const int sign = direction->vertical * (face == 0 ? 1 : face == 1 ? -1 : 0);
    // An up button has vertical -1: on face 0 the sign is -1 and the angle shrinks, on face 1 it
    // is +1 and the angle grows.
    if (sign > 0)
        vertical = AddWrapped(vertical, step);
    else if (sign < 0)
        vertical = SubtractWrapped(vertical, step);
    m_hSlider->setValue(SliderPosition(horizontal));
    m_vSlider->setValue(SliderPosition(vertical));
    Split(horizontal, hDegrees, hMinutes, hSeconds);
    Split(vertical, vDegrees, vMinutes, vSeconds);
    // Sends the full angles rather than the split fields, so the fraction of a second that Split
    // drops is not lost with each step.
    if (UpdateData(false))
        m_driver->PositionToAngles(horizontal, vertical);
}

// A modeless window must be closed by destroying it; the base class handling is kept for modal
// use.
void DRuvavRotation::OnCancel() {
    if (modeless)
        Close();
    else
        Dialog::OnCancel();
}

// Goes through the tracker when there is one, so that it takes part in the closing, and destroys
// the window directly otherwise.
void DRuvavRotation::Close() {
    if (ModelessDialogTracker* tracker = GetTracker())
        tracker->CloseDialog();
    else
        DestroyWindow();
}

// The message window goes first, since deleteLater leaves the object alive until the event loop
// runs again and a late button message could otherwise still reach its handlers.
void DRuvavRotation::PostNcDestroy() {
    m_messages.DestroyWindow();
    deleteLater();
}
