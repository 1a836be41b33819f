/*
 * Exercises the coloured text control from its default box to its painted pixels. The control
 * draws through a single text box, and SetText writes to a line of that box, so SetLines has to
 * come first. One call then changes text, fill colour and visibility together.
 */
#include "kestrane/dialogs/colortext.h"

#include "kestrane/dialogs/textbox.h"

#include <QImage>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ColorText, OneBoxCoversTheControl) {
    const ColorText text;
    ASSERT_NE(text.GetBox(), nullptr);
    EXPECT_EQ(text.GetBox()->topLeft, Vector2D(0.0, 0.0));
    EXPECT_EQ(text.GetBox()->bottomRight, Vector2D(1.0, 1.0));
    EXPECT_EQ(text.GetColour(), RGB(215, 215, 215));
    EXPECT_TRUE(text.GetText().isEmpty());
}

TEST(ColorText, SetTextBeforeTheBoxHasALineIsAnArrayError) {
    ColorText text;
    EXPECT_THROW(text.SetText(QStringLiteral("Ready"), RGB(0, 255, 0), true),
                 std::invalid_argument);
    // The default grey is still there, so the throwing call left the colour alone.
    EXPECT_EQ(text.GetColour(), RGB(215, 215, 215));
}

TEST(ColorText, SetTextSetsLineColourFillAndVisibility) {
    ColorText text;
    text.GetBox()->SetLines(1);
    text.SetText(QStringLiteral("Waiting"), RGB(255, 255, 0), false);
    EXPECT_EQ(text.GetText(), QStringLiteral("Waiting"));
    EXPECT_EQ(text.GetColour(), RGB(255, 255, 0));
    EXPECT_EQ(text.GetBox()->fillColour, RGB(255, 255, 0));
    EXPECT_TRUE(text.isHidden());
    text.SetText(QStringLiteral("Ready"), RGB(0, 255, 0), true);
    EXPECT_FALSE(text.isHidden());
    EXPECT_EQ(text.GetBox()->lines, QStringList({"Ready"}));
}

TEST(ColorText, DrawsItsLineOnItsColour) {
    ColorText text;
    text.GetBox()->SetLines(1);
    text.SetText(QStringLiteral("Ready"), RGB(0, 255, 0), true);
    text.resize(200, 40);
    text.Redraw();
    const QImage image = text.grab().toImage();
    // The text sits at the left, as tall as the control; the right end
    // shows the ground.
    EXPECT_EQ(image.pixel(197, 37), qRgb(0, 255, 0));
    int textPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The ground (0, 255, 0) fails both halves of this test, having no blue and full
            // green, so what is counted comes from the text. The count is compared with a low
            // floor because glyph shapes vary with the font.
            if (qBlue(p) > 128 && qGreen(p) < 128)
                ++textPixels;
        }
    }
    EXPECT_GT(textPixels, 50);
}

} // namespace
