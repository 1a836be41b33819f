/*
 * Checks that SharedIcons hands out one icon for each file path or drawing key, comparing cache
 * keys to tell a shared icon from an equal copy. Pixel colours confirm that the shared icon still
 * shows the right picture.
 */
#include "framework/ui/sharedicons.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Qt's pixmap cache keys a painted icon by the icon's pixmap: the same file
// or drawing must come back as the same icon, however often it is asked for.
TEST(SharedIconsTest, AFileGivesTheSameIconEachTime) {
    // The folder and its picture are removed when the test ends, so nothing is left on disk.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("arrow.png"));
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path));

    const QIcon first = SharedIcons::FromFile(path);
    const QIcon again = SharedIcons::FromFile(path);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    EXPECT_EQ(first.pixmap(16, 16).cacheKey(), again.pixmap(16, 16).cacheKey());
    EXPECT_EQ(first.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::darkGreen));
}

TEST(SharedIconsTest, AMissingFileGivesAnEmptyIcon) {
    EXPECT_TRUE(SharedIcons::FromFile(QStringLiteral(":/icons/no-such-picture.png")).isNull());
}

TEST(SharedIconsTest, ADrawingIsDrawnOnceForItsKey) {
    int draws = 0;
    // Makes a drawing function for a colour that counts its own runs. The counter is held by
    // reference, so all the functions add to the same one.
    const auto draw = [&](const QColor& colour) {
        return [&draws, colour] {
            ++draws;
            QPixmap picture(8, 8);
            picture.fill(colour);
            return picture;
        };
    };
    const QIcon red = SharedIcons::Drawn(QStringLiteral("test red"), draw(Qt::red));
    const QIcon redAgain = SharedIcons::Drawn(QStringLiteral("test red"), draw(Qt::red));
    const QIcon blue = SharedIcons::Drawn(QStringLiteral("test blue"), draw(Qt::blue));
    // Three requests use two keys, so the second "test red" request must not run its function.
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(red.cacheKey(), redAgain.cacheKey());
    EXPECT_NE(red.cacheKey(), blue.cacheKey());
    EXPECT_EQ(blue.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::blue));
}

} // namespace
