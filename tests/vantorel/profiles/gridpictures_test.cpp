// The Reflectors and Targets grids' pictures: every index of a list is a
// picture of its own, drawn in the list's size.
#include "vantorel/profiles/gridpictures.h"

#include "framework/grid/imagelist.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(GridPicturesTest, EveryIndexOfAListIsItsOwnDrawnPicture) {
    const struct {
        const char* name;
        GridPictures::List list;
        QSize size;
        int count;
    } lists[] = {
        {"reflectors", GridPictures::List::Reflectors, GridPictures::kReflectorSize,
         GridPictures::kReflectorCount},
        {"targets", GridPictures::List::Targets, GridPictures::kTargetSize,
         GridPictures::kTargetCount},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        QList<QImage> drawn;
        for (int index = 0; index < l.count; ++index) {
            SCOPED_TRACE(index);
            const QImage picture = GridPictures::Picture(l.list, index).toImage();
            // A wrong size stops the test here, since the loops below address pixels by the list's
            // size and not by the picture's own.
            ASSERT_EQ(picture.size(), l.size);
            int inked = 0;
            for (int y = 0; y < l.size.height(); ++y)
                for (int x = 0; x < l.size.width(); ++x)
                    inked += qAlpha(picture.pixel(x, y)) > 128;
            // The bound is an integer fortieth of the area: a 16 by 16 picture would give 256 / 40
            // = 6 and so need at least 7 pixels with alpha above 128.
            EXPECT_GT(inked, l.size.width() * l.size.height() / 40);
            // Each picture is held against the earlier ones alone, which still compares every pair
            // once.
            for (int other = 0; other < drawn.size(); ++other)
                EXPECT_NE(picture, drawn[other]) << "same as index " << other;
            drawn << picture;
        }

        // Fill has to give the same pictures in the same order as Picture, so the images drawn
        // above serve as the expected content.
        CImageList images;
        GridPictures::Fill(images, l.list);
        ASSERT_EQ(images.GetImageCount(), l.count);
        EXPECT_EQ(images.GetImageSize(), l.size);
        for (int index = 0; index < l.count; ++index)
            EXPECT_EQ(images.GetImage(index).toImage(), drawn[index]) << index;
    }
}

} // namespace
