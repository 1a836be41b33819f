/*
 * Checks WatchControl through its public fields and through rendered pixels: the box layouts, who
 * deletes the boxes, the colours, the painting and the margins. Box corners are fractions of the
 * control, with y growing downwards, while geometry and margins are in pixels. The margin tests
 * depend on an order of calls: the control gets its geometry first, Init records the distances to
 * the dialog's edges, and Draw later applies them to the dialog's new size.
 */
#include "kestrane/dialogs/watchcontrol.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Counts its deletions, to see that the control frees the boxes it holds.
class CountedBox : public TextBox {
public:
    // The counter is held by reference and written in the destructor, so it has to outlive the
    // control that deletes the box.
    explicit CountedBox(int& deleted) : m_deleted(deleted) {}
    ~CountedBox() override { ++m_deleted; }

private:
    int& m_deleted;
};

void ExpectCorners(const TextBox* box, Vector2D topLeft, Vector2D bottomRight) {
    EXPECT_EQ(box->topLeft, topLeft);
    EXPECT_EQ(box->bottomRight, bottomRight);
}

TEST(WatchControl, StartsEmptyOnAGreyGround) {
    const WatchControl watch;
    EXPECT_EQ(watch.boxes.GetSize(), 0);
    EXPECT_EQ(watch.backColour, RGB(128, 128, 128));
    EXPECT_EQ(watch.textColour, RGB(0, 0, 0));
    EXPECT_EQ(watch.marginTop + watch.marginBottom + watch.marginLeft + watch.marginRight, 0);
}

TEST(WatchControl, ConfigurationsPlaceTheirBoxes) {
    WatchControl watch;
    // One control goes through three layouts in a row, so the counts of 2, 2 and 1 also show that
    // a layout replaces the boxes before it instead of adding to them.
    watch.Configure2Columns(0.5);
    ASSERT_EQ(watch.boxes.GetSize(), 2);
    ExpectCorners(watch.boxes[0], {0.0, 0.0}, {0.5, 1.0});
    ExpectCorners(watch.boxes[1], {0.5, 0.0}, {1.0, 1.0});
    EXPECT_TRUE(watch.boxes[0]->lines.isEmpty());

    // The argument is the share of the first row: 0.25 ends the upper box at y 0.25, and the lower
    // one takes the rest.
    watch.Configure2Rows(0.25);
    ASSERT_EQ(watch.boxes.GetSize(), 2);
    ExpectCorners(watch.boxes[0], {0.0, 0.0}, {1.0, 0.25});
    ExpectCorners(watch.boxes[1], {0.0, 0.25}, {1.0, 1.0});

    watch.ConfigureFull();
    ASSERT_EQ(watch.boxes.GetSize(), 1);
    ExpectCorners(watch.boxes[0], {0.0, 0.0}, {1.0, 1.0});
    // Every other field of a new box has its default.
    EXPECT_EQ(watch.boxes[0]->fillColour, TextBox().fillColour);
    EXPECT_EQ(watch.boxes[0]->margin, TextBox().margin);
}

TEST(WatchControl, ConfiguringAndClosingDeleteTheBoxesHeld) {
    int deleted = 0;
    {
        // The inner scope ends the control's life before the last count, which brings its
        // destructor into the test.
        WatchControl watch;
        watch.boxes.Add(new CountedBox(deleted));
        watch.boxes.Add(new CountedBox(deleted));
        // Deletes both counted boxes and puts in a plain one that is not counted. Clear therefore
        // raises the count by one only, to 3, and the destructor brings it to 4.
        watch.ConfigureFull();
        EXPECT_EQ(deleted, 2);
        watch.boxes.Add(new CountedBox(deleted));
        watch.Clear();
        EXPECT_EQ(deleted, 3);
        EXPECT_EQ(watch.boxes.GetSize(), 0);
        watch.boxes.Add(new CountedBox(deleted));
    }
    EXPECT_EQ(deleted, 4);
}

TEST(WatchControl, ColoursReachGroundAndEveryBox) {
    WatchControl watch;
    // The boxes must exist before the setters run, since the loop below looks for the colours in
    // them.
    watch.Configure2Columns(0.3);
    watch.SetBkColor(RGB(0, 255, 0));
    watch.SetTxtColor(RGB(255, 0, 255));
    EXPECT_EQ(watch.backColour, RGB(0, 255, 0));
    EXPECT_EQ(watch.textColour, RGB(255, 0, 255));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(watch.boxes[i]->fillColour, RGB(0, 255, 0));
        EXPECT_EQ(watch.boxes[i]->textColour, RGB(255, 0, 255));
    }
}

TEST(WatchControl, FullBoxAndGroundShowOneColour) {
    WatchControl watch;
    watch.ConfigureFull();
    watch.SetBkColor(RGB(255, 255, 0));
    watch.resize(120, 60);
    // grab renders the widget into a pixmap without showing it on screen. The pixels read are the
    // first, the middle and the last of 120 by 60.
    const QImage image = watch.grab().toImage();
    const QRgb yellow = qRgb(255, 255, 0);
    // Ground at the edge the box's fill leaves, the box at the centre.
    EXPECT_EQ(image.pixel(0, 0), yellow);
    EXPECT_EQ(image.pixel(60, 30), yellow);
    EXPECT_EQ(image.pixel(119, 59), yellow);
}

TEST(WatchControl, PaintFillsTheGroundAndDrawsTheBoxesInOrder) {
    WatchControl watch;
    watch.Configure2Columns(0.5);
    // Cuts the left box to the upper half. In the 100 by 50 image it ends at x 50 and y 25, so
    // (20, 10) lies in it while (20, 40) lies on bare ground.
    watch.boxes[0]->bottomRight = Vector2D(0.5, 0.5);
    watch.boxes[0]->fillColour = RGB(255, 0, 0);
    watch.boxes[1]->fillColour = RGB(0, 0, 255);
    QImage image(100, 50, QImage::Format_RGB32);
    // White is none of the colours expected, so grey at (20, 40) can only come from Paint filling
    // the ground.
    image.fill(Qt::white);
    {
        // The painter ends with this block, before the image is read.
        QPainter painter(&image);
        watch.Paint(painter, QRect(0, 0, 100, 50));
    }
    EXPECT_EQ(image.pixel(20, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(20, 40), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(80, 40), qRgb(0, 0, 255));
}

TEST(WatchControl, DrawKeepsTheMarginsRecordedByInit) {
    QWidget dialog;
    dialog.resize(400, 300);
    auto* watch = new WatchControl(&dialog);
    watch->setGeometry(10, 40, 370, 240);
    // Records 400 - 10 - 370 = 20 on the right and 300 - 40 - 240 = 20 at the bottom, beside the
    // position 10, 40.
    watch->Init(&dialog);
    EXPECT_EQ(watch->marginTop, 40);
    EXPECT_EQ(watch->marginLeft, 10);
    EXPECT_EQ(watch->marginBottom, 20);
    EXPECT_EQ(watch->marginRight, 20);

    dialog.resize(600, 500);
    // The width becomes 600 - 10 - 20 = 570 and the height 500 - 40 - 20 = 440.
    watch->Draw(&dialog);
    EXPECT_EQ(watch->geometry(), QRect(10, 40, 570, 440));
    dialog.resize(200, 50);
    // The height would be 50 - 40 - 20 = -10 and is held at 0. The margins survive such a small
    // dialog.
    watch->Draw(&dialog);
    EXPECT_EQ(watch->geometry(), QRect(10, 40, 170, 0));
    // Without a dialog there is no size to work from, and the geometry stays.
    watch->Draw(nullptr);
    EXPECT_EQ(watch->geometry(), QRect(10, 40, 170, 0));
}

TEST(WatchControl, MarginsAreTakenInTheDialogEvenThroughAFrame) {
    QWidget dialog;
    dialog.resize(300, 200);
    auto* frame = new QWidget(&dialog);
    frame->setGeometry(5, 5, 290, 190);
    auto* watch = new WatchControl(frame);
    watch->setGeometry(10, 20, 200, 100);
    // The frame's offset counts: 5 + 10 = 15 on the left and 5 + 20 = 25 at the top. The right
    // margin is 300 - 15 - 200 = 85, so the width in a dialog of 400 is 300.
    watch->Init(&dialog);
    EXPECT_EQ(watch->marginLeft, 15);
    EXPECT_EQ(watch->marginTop, 25);
    dialog.resize(400, 300);
    watch->Draw(&dialog);
    EXPECT_EQ(watch->mapTo(&dialog, QPoint(0, 0)), QPoint(15, 25));
    EXPECT_EQ(watch->width(), 400 - watch->marginLeft - watch->marginRight);
}

} // namespace
