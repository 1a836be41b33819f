// The quick-select and profile-list pictures: every index a strip draws is
// a picture of its own, not the numbered tile and not another index's.
#include "vantorel/app/strippictures.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Every picture of three strips is rendered to a QImage and checked for its size, for visible ink,
// and against the numbered tile and the strip's earlier pictures. The second test takes the
// opposite case, where Picture has to give exactly what NumberedTile gives.
TEST(StripPicturesTest, EveryIndexOfAStripIsItsOwnDrawnPicture) {
    const struct {
        const char* strip;
        int id;
        int size;
        int count;
    } strips[] = {
        {"acquisitions", StripPictures::kAcquisitions, 27, StripPictures::kAcquisitionCount},
        {"operations", StripPictures::kOperations, 46, StripPictures::kOperationCount},
        {"profile quick selects", StripPictures::kProfiles, 27, StripPictures::kProfileCount},
    };
    for (const auto& s : strips) {
        SCOPED_TRACE(s.strip);
        QList<QImage> drawn;
        for (int index = 0; index < s.count; ++index) {
            SCOPED_TRACE(index);
            const QImage picture = StripPictures::Picture(s.id, s.size, index).toImage();
            // The assertion stops the whole test on a wrong size, which also keeps the pixel loops
            // below inside the image.
            ASSERT_EQ(picture.size(), QSize(s.size, s.size));
            const QImage tile = StripPictures::NumberedTile(s.size, index).toImage();
            // QImage equality also compares the format, so without the conversion two equal
            // drawings in different formats would pass as different.
            EXPECT_NE(picture.convertToFormat(tile.format()), tile);
            // Something is drawn: a blank picture would pass every other check.
            int inked = 0;
            for (int y = 0; y < s.size; ++y)
                for (int x = 0; x < s.size; ++x)
                    inked += qAlpha(picture.pixel(x, y)) > 128;
            // Integer division sets the floor: a 27 pixel picture needs more than 36 inked pixels,
            // a 46 pixel one more than 105.
            EXPECT_GT(inked, s.size * s.size / 20);
            for (int other = 0; other < drawn.size(); ++other)
                EXPECT_NE(picture, drawn[other]) << "same as index " << other;
            drawn << picture;
        }
    }
}

TEST(StripPicturesTest, AnIndexNoPictureStandsForShowsItsNumberedTile) {
    const struct {
        int id;
        int index;
    } cases[] = {
        {StripPictures::kAcquisitions, StripPictures::kAcquisitionCount},
        {StripPictures::kOperations, -1},
        {StripPictures::kProfiles, StripPictures::kProfileCount},
        {128, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.index);
        // No conversion here: the fallback has to match the tile in format as well as in pixels.
        EXPECT_EQ(StripPictures::Picture(c.id, 27, c.index).toImage(),
                  StripPictures::NumberedTile(27, c.index).toImage());
    }
}

} // namespace
