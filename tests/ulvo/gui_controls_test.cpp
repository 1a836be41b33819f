/*
 * Drives the custom controls as an operator and as the program would, and checks both what they
 * report and what they paint. Painting is checked by grabbing the widget into an image and reading
 * single pixels, so sizes are fixed first where a position matters. Subclasses that log their
 * overridden handlers show which notifications arrive and in what order. For the list, changes
 * made through its own setters must stay silent while changes to its items are reported.
 */
#include "ulvo/fancylist.h"
#include "ulvo/newcolorstatic.h"
#include "ulvo/picturebutton.h"
#include "ulvo/trafficlight.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The colour at the centre of the lamp `index` (0 top) of a big light.
QColor LampPixel(TrafficLightStaticCtrl& light, int index) {
    const QImage image = light.grab().toImage();
    const int slot = image.height() / 3;
    // Reads a fifth of a slot below the slot's middle. At height 90 a slot is 30, so the rows read
    // are 21, 51 and 81.
    return image.pixelColor(image.width() / 2, slot * index + slot / 2 + slot / 5);
}

TEST(TrafficLights, StatesAreTheSystemsCodesAndLightTheirLamp) {
    TrafficLightStaticCtrl light;
    light.resize(30, 90);
    EXPECT_EQ(light.GetState(), TrafficLightStaticCtrl::Red);

    const struct {
        // A pointer to the setter lets one loop call each of them and compare the code and the
        // lamp it gives.
        void (TrafficLightStaticCtrl::*set)();
        int state;
        int lamp;
    } cases[] = {
        {&TrafficLightStaticCtrl::SetGreen, 21001, 2},
        {&TrafficLightStaticCtrl::SetGreenADM, 21002, 2},
        {&TrafficLightStaticCtrl::SetRed, 21005, 0},
        {&TrafficLightStaticCtrl::SetYellow, 21007, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        (light.*c.set)();
        EXPECT_EQ(light.GetState(), c.state);
        // The lit lamp is bright; the others are dark.
        for (int lamp = 0; lamp < 3; ++lamp)
            EXPECT_EQ(LampPixel(light, lamp).value() > 150, lamp == c.lamp) << "lamp " << lamp;
    }
    // Both greens light lamp 2, so the brightness check above cannot tell them apart; only the
    // colour can.
    light.SetGreen();
    const QColor green = LampPixel(light, 2);
    light.SetGreenADM();
    EXPECT_NE(LampPixel(light, 2), green);

    // Codes that are not accepted return false and leave the state as it was, here 21002 from
    // SetGreenADM above.
    EXPECT_FALSE(light.SetState(21003));
    EXPECT_FALSE(light.SetState(0));
    EXPECT_EQ(light.GetState(), 21002);
    EXPECT_TRUE(light.SetState(21007));
}

TEST(TrafficLights, ClicksOnTheLightAreReported) {
    TrafficLightStaticCtrl big;
    SmallTrafficLightStaticCtrl small;
    // The cast gives both pointers one type; without it the braced list has no common element type
    // and does not compile.
    for (TrafficLightStaticCtrl* light : {&big, static_cast<TrafficLightStaticCtrl*>(&small)}) {
        light->resize(light->sizeHint());
        light->show();
        QSignalSpy clicks(light, &TrafficLightStaticCtrl::clicked);
        QSignalSpy doubles(light, &TrafficLightStaticCtrl::doubleClicked);
        QTest::mouseClick(light, Qt::LeftButton);
        EXPECT_EQ(clicks.size(), 1);
        QTest::mouseClick(light, Qt::RightButton);
        EXPECT_EQ(clicks.size(), 1);
        // Pressed on the light, released beside it: no click.
        QTest::mousePress(light, Qt::LeftButton);
        QTest::mouseRelease(light, Qt::LeftButton, {}, QPoint(light->width() + 5, 1));
        EXPECT_EQ(clicks.size(), 1);
        QTest::mouseDClick(light, Qt::LeftButton);
        EXPECT_EQ(doubles.size(), 1);
        light->hide();
    }
    small.SetYellow();
    const QImage image = small.grab().toImage();
    // Strong red and green with little blue is yellow. The small light is read at its very centre,
    // not by thirds as the big one is.
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_GT(centre.red(), 200);
    EXPECT_GT(centre.green(), 150);
    EXPECT_LT(centre.blue(), 120);
}

class CountingButton : public PictureButton {
public:
    // One shared log for the four handlers, so their order can be compared as well as their
    // number.
    QStringList calls;
    void HandleRButton() override { calls << QStringLiteral("R"); }
    void HandleLButton() override { calls << QStringLiteral("L"); }
    void HandleRButtonUp() override { calls << QStringLiteral("RUp"); }
    void HandleLButtonUp() override { calls << QStringLiteral("LUp"); }
};

TEST(PictureButtons, EachMouseButtonReachesItsHandlerAndTheLeftClickIsTheCommand) {
    CountingButton button;
    button.setText(QStringLiteral("1"));
    button.resize(40, 30);
    button.show();
    QSignalSpy commands(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(commands.size(), 1);
    QTest::mouseClick(&button, Qt::RightButton);
    // The right button reaches its own handlers but must not fire the command, so the count stays
    // at 1.
    EXPECT_EQ(commands.size(), 1);
    EXPECT_EQ(button.calls, (QStringList{"L", "LUp", "R", "RUp"}));

    // SetIcon reports failure for this id, yet the id is kept and the caption remains as it was.
    EXPECT_FALSE(button.SetIcon(212));
    EXPECT_EQ(button.GetIconId(), 212);
    EXPECT_EQ(button.text(), QStringLiteral("1"));
    EXPECT_TRUE(button.IsKindOf(RUNTIME_CLASS(PictureButton)));
}

TEST(ColorStatics, KeepTheirColoursUntilReset) {
    NewColorStatic label;
    label.setText(QStringLiteral("QS"));
    // The default is read before any change, so ResetColors has something to be compared with.
    const QColor face = label.GetBkColor();
    label.SetBkColor(QColor(196, 255, 190));
    label.SetTextColor(QColor(255, 0, 0));
    EXPECT_EQ(label.GetBkColor(), QColor(196, 255, 190));
    EXPECT_EQ(label.GetTextColor(), QColor(255, 0, 0));
    label.resize(40, 20);
    // A pixel near the corner shows that the colour is really painted and not just stored.
    EXPECT_EQ(label.grab().toImage().pixelColor(1, 1), QColor(196, 255, 190));
    label.ResetColors();
    EXPECT_EQ(label.GetBkColor(), face);
}

// A list as the check dialogs subclass it.
class StationList : public FancyList {
public:
    QList<QPair<int, bool>> checks;
    QList<QPair<int, QString>> labels;
    void OnCheckChange(int row, bool checked) override { checks.append({row, checked}); }
    void OnLabelEdited(int row, const QString& text) override {
        labels.append({row, text});
        // The dialogs refill their list here.
        DeleteAllItems();
        // The refill deletes the very item whose edit is being reported, so this handler must not
        // run while the edit is still in progress. It puts back one row, which is why the test
        // ends with a count of 1 instead of 3.
        InsertItem(0, text);
    }
    bool GetItemCustomDrawSpecs(int row, int column, QColor& text, QColor& background,
                                QFont&) override {
        // False leaves a cell in its normal colours; row 0, column 1 alone gets its own.
        if (row != 0 || column != 1)
            return false;
        text = Qt::black;
        background = QColor(255, 0, 0);
        return true;
    }
};

TEST(FancyLists, RowsColumnsChecksAndTheOperatorsChanges) {
    StationList list;
    // Without a column there is no cell to hold the text, so the insert is refused with -1.
    EXPECT_EQ(list.InsertItem(0, QStringLiteral("no columns")), -1);
    list.SetExtendedStyle(list.GetExtendedStyle() | 0x135);
    EXPECT_TRUE(list.showGrid());
    list.InsertColumn(0, QStringLiteral("Use"), Qt::AlignHCenter, 50);
    list.InsertColumn(1, QStringLiteral("IFM Dist"), Qt::AlignHCenter, 80);
    EXPECT_EQ(list.columnWidth(0), 50);
    EXPECT_EQ(list.InsertItem(0, QStringLiteral("pt0")), 0);
    // A position past the end appends: 7 becomes row 1. The insert at 0 that follows moves pt0 to
    // row 1 and pt1 to row 2, and the checks below count on that order.
    EXPECT_EQ(list.InsertItem(7, QStringLiteral("pt1")), 1);
    EXPECT_EQ(list.InsertItem(0, QStringLiteral("pt-1")), 0);
    EXPECT_TRUE(list.SetItemText(1, 1, QStringLiteral("12.5")));
    // Three rows exist, 0 to 2, so row 3 is refused.
    EXPECT_FALSE(list.SetItemText(3, 1, QStringLiteral("x")));
    EXPECT_TRUE(list.SetItemData(1, 42));
    EXPECT_EQ(list.GetItemData(1), 42);
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("pt0"));
    EXPECT_EQ(list.GetItemText(1, 1), QStringLiteral("12.5"));
    EXPECT_EQ(list.GetItemCount(), 3);

    // From code: no notification.
    EXPECT_TRUE(list.SetCheck(1, true));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_TRUE(list.checks.isEmpty());
    // The operator's tick goes through the item as a click does.
    list.item(2, 0)->setCheckState(Qt::Checked);
    list.item(1, 0)->setCheckState(Qt::Unchecked);
    // Unticking row 1 is a change only because SetCheck ticked it before; that earlier tick is
    // missing from the log.
    EXPECT_EQ(list.checks, (QList<QPair<int, bool>>{{2, true}, {1, false}}));

    // Label edits arrive once the editor has let go.
    list.SetLabelEditing(true);
    EXPECT_TRUE(list.item(0, 0)->flags() & Qt::ItemIsEditable);
    list.item(0, 0)->setText(QStringLiteral("renamed"));
    // Still empty straight after the change: the report waits for the event loop, which
    // processEvents turns once.
    EXPECT_TRUE(list.labels.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(list.labels, (QList<QPair<int, QString>>{{0, QStringLiteral("renamed")}}));
    EXPECT_EQ(list.GetItemCount(), 1);
}

TEST(FancyLists, CellColoursComeFromTheSubclass) {
    StationList list;
    list.InsertColumn(0, QStringLiteral("Use"), Qt::AlignLeft, 60);
    list.InsertColumn(1, QStringLiteral("Dist"), Qt::AlignLeft, 60);
    list.InsertItem(0, QStringLiteral("pt0"));
    list.InsertItem(1, QStringLiteral("pt1"));
    list.resize(200, 120);
    list.show();
    const QImage image = list.viewport()->grab().toImage();
    const QRect red = list.visualRect(list.model()->index(0, 1));
    const QRect plain = list.visualRect(list.model()->index(1, 1));
    // The column is 60 wide, so 20 right of the centre is still inside the cell. Row 1 shows that
    // its neighbour below keeps the normal background.
    EXPECT_EQ(image.pixelColor(red.center() + QPoint(20, 0)), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(plain.center() + QPoint(20, 0)), QColor(255, 0, 0));
}

TEST(FancyLists, SelectedRowsGoToTheClipboard) {
    FancyList list;
    list.InsertColumn(0, QString());
    list.InsertColumn(1, QStringLiteral("Value"));
    for (int row = 0; row < 3; ++row) {
        list.InsertItem(row, QStringLiteral("line %1").arg(row));
        list.SetItemText(row, 1, QString::number(row * 10));
    }
    EXPECT_EQ(list.GetSingleSelection(), -1);
    EXPECT_FALSE(list.CopySelectionsToClipboard(false));
    list.selectRow(2);
    // Adds row 0 to the selection made by selectRow instead of replacing it. The rows were picked
    // as 2 and then 0, yet they must come back in ascending order, and the single selection is the
    // first of them.
    list.setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
    EXPECT_EQ(list.GetSelectedRows(), (QList<int>{0, 2}));
    EXPECT_EQ(list.GetSingleSelection(), 0);
    ASSERT_TRUE(list.CopySelectionsToClipboard(false));
    // Tabs part the columns and newlines the rows, with none after the last row. With the header
    // asked for, its line starts with a tab because column 0 has an empty title.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line 0\t0\nline 2\t20"));
    ASSERT_TRUE(list.CopySelectionsToClipboard(true));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\tValue\nline 0\t0\nline 2\t20"));
}

} // namespace
