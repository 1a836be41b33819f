/*
 * Checks an object array that owns its elements, the random generator and the critical section.
 * The array tests write elements through a CArchive into a byte array, read them into a second
 * array, and follow ownership with a static count of destructions. The generator tests seed the
 * shared RandomSource before drawing, which makes even the statistical checks repeatable. The lock
 * test nests two locks on one thread and then lets four threads compete for one counter.
 */
#include "framework/archive.h"
#include "framework/clock.h"
#include "ulvo/criticalsection.h"
#include "ulvo/randomdatagenerator.h"
#include "ulvo/ulvoobarray.h"
#include "ulvo/vxipgeom.h"

#include <QBuffer>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// A persistent element that counts its destructions.
class UlvoTestElement : public CObject {
    DECLARE_SERIAL(UlvoTestElement)
public:
    // Loading needs a default constructor: the archive creates the element first and Serialize
    // then fills in its value.
    UlvoTestElement() = default;
    explicit UlvoTestElement(std::int32_t value) : m_value(value) {}
    ~UlvoTestElement() override { ++s_destroyed; }
    // Serves both directions, so what is read must match in type and order what is written.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << m_value;
        else
            ar >> m_value;
    }
    std::int32_t m_value = 0;
    // Shared by the tests of this class and not reset by itself; a test that checks it sets it to
    // zero first.
    static inline int s_destroyed = 0;
};

IMPLEMENT_SERIAL(UlvoTestElement, CObject, 1)

namespace {

// The bytes are taken while the archive still exists, so this relies on the archive holding
// nothing back once Serialize returns.
QByteArray StoreArray(CObArray& array) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    array.Serialize(ar);
    return buffer.data();
}

void LoadArray(const QByteArray& bytes, CObArray& array) {
    // QBuffer wants a pointer to a byte array it may change, hence the local copy, which has to
    // outlive the buffer.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    array.Serialize(ar);
}

TEST(UlvoObArrayTest, OwnsItsElements) {
    UlvoTestElement::s_destroyed = 0;
    {
        // The inner scope ends the array's life before the count is read.
        UlvoObArray<UlvoTestElement> array(RUNTIME_CLASS(UlvoTestElement));
        array.Add(new UlvoTestElement(1));
        array.Add(new UlvoTestElement(2));
        EXPECT_EQ(array.GetAt(1)->m_value, 2);
        EXPECT_EQ(array[0]->m_value, 1);
    }
    EXPECT_EQ(UlvoTestElement::s_destroyed, 2);
}

TEST(UlvoObArrayTest, LoadingReplacesAndDeletesTheOldElements) {
    UlvoObArray<UlvoTestElement> source(RUNTIME_CLASS(UlvoTestElement));
    source.Add(new UlvoTestElement(7));
    source.Add(new UlvoTestElement(8));
    const QByteArray bytes = StoreArray(source);

    UlvoObArray<UlvoTestElement> target(RUNTIME_CLASS(UlvoTestElement));
    target.Add(new UlvoTestElement(1));
    // Reset after the old element was added, so the count covers the load alone: the one element
    // with value 1 goes, and the two new ones must survive.
    UlvoTestElement::s_destroyed = 0;
    LoadArray(bytes, target);
    EXPECT_EQ(UlvoTestElement::s_destroyed, 1);
    ASSERT_EQ(target.GetSize(), 2);
    EXPECT_EQ(target.GetAt(0)->m_value, 7);
    EXPECT_EQ(target.GetAt(1)->m_value, 8);

    target.DeleteAll();
    EXPECT_TRUE(target.IsEmpty());
}

TEST(UlvoObArrayTest, LoadingRefusesOtherClasses) {
    // An array declared for CObject takes elements of derived classes, which gives a stream whose
    // element class the typed target has to refuse.
    CObArray mixed(RUNTIME_CLASS(CObject));
    mixed.Add(new VXIPGeomSphere);
    const QByteArray bytes = StoreArray(mixed);

    UlvoObArray<UlvoTestElement> target(RUNTIME_CLASS(UlvoTestElement));
    EXPECT_THROW(LoadArray(bytes, target), CArchiveException);
}

TEST(RandomDataGeneratorTest, SeededDrawsRepeat) {
    RandomDataGenerator generator;
    RandomSource::Seed(1234);
    const double first = generator.GaussianRandom();
    const int firstInt = generator.RandomInt(0, 1000);
    // The state lies in RandomSource, not in the generator. The draws must come in the same order
    // as before, and a generator that kept a spare Gaussian value between calls would break the
    // repeat. Equal seeds give equal bits, so no tolerance is used.
    RandomSource::Seed(1234);
    EXPECT_EQ(generator.GaussianRandom(), first);
    EXPECT_EQ(generator.RandomInt(0, 1000), firstInt);
}

TEST(RandomDataGeneratorTest, GaussianHasMeanZeroAndUnitDeviation) {
    RandomSource::Seed(42);
    RandomDataGenerator generator;
    constexpr int kDraws = 20000;
    double sum = 0.0, sumSquares = 0.0;
    for (int i = 0; i < kDraws; ++i) {
        const double g = generator.GaussianRandom();
        ASSERT_TRUE(std::isfinite(g));
        sum += g;
        sumSquares += g * g;
    }
    const double mean = sum / kDraws;
    // Five standard errors either way.
    EXPECT_NEAR(mean, 0.0, 5.0 / std::sqrt(double(kDraws)));
    // The standard error of the deviation is about 1 / sqrt(2 * 20000) = 0.005, so 0.05 leaves ten
    // of them.
    EXPECT_NEAR(std::sqrt(sumSquares / kDraws - mean * mean), 1.0, 0.05);
}

// The share of draws in bands of the normal distribution, the tail beyond
// 3.4426 (where the generator switches method) among them, each within five
// standard errors of the normal's own.
TEST(RandomDataGeneratorTest, GaussianFillsTheNormalsBandsAndTails) {
    RandomSource::Seed(2024);
    RandomDataGenerator generator;
    constexpr int kDraws = 400000;
    struct Band {
        double low, high, expected;
        int count = 0;
    };
    // The bands overlap, so one draw may count in several: 3.5 falls in the three bands that end
    // at 1e9, a bound that stands for infinity.
    Band bands[] = {
        {-1.0, 1.0, 0.682689492137},    {-2.0, 2.0, 0.954499736104},  {0.0, 1.0e9, 0.5},
        {-1.0e9, -3.0, 0.001349898032}, {3.0, 1.0e9, 0.001349898032}, {3.4426, 1.0e9, 0.000288075},
        {-1.0e9, -3.4426, 0.000288075}, {0.25, 0.5, 0.092756136},     {-1.75, -1.5, 0.026748044},
    };
    for (int i = 0; i < kDraws; ++i) {
        const double g = generator.GaussianRandom();
        for (Band& band : bands)
            if (g >= band.low && g < band.high)
                ++band.count;
    }
    for (const Band& band : bands) {
        const double share = double(band.count) / kDraws;
        // Binomial error of a share. For the tail of 0.000288075 it is about 2.7e-5, so of some
        // 115 expected draws the count may be off by about 54.
        const double error = std::sqrt(band.expected * (1.0 - band.expected) / kDraws);
        EXPECT_NEAR(share, band.expected, 5.0 * error) << band.low << " .. " << band.high;
    }
}

TEST(RandomDataGeneratorTest, RandomIntStaysWithinBothBounds) {
    RandomSource::Seed(7);
    RandomDataGenerator generator;
    bool seen[2] = {false, false};
    for (int i = 0; i < 200; ++i) {
        const int draw = generator.RandomInt(0, 1);
        // Must stop the test on failure, because the draw is the index into seen on the next line.
        ASSERT_TRUE(draw == 0 || draw == 1);
        seen[draw] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    EXPECT_EQ(generator.RandomInt(5, 5), 5);
}

TEST(CriticalSectionTest, ReentrantAndExclusive) {
    CriticalSectionWrapper section;
    {
        CriticalSectionLock outer(section);
        // With a lock that is not re-entrant this line would block forever on its own thread.
        CriticalSectionLock inner(&section); // the holder may take it again
    }
    EXPECT_TRUE(section.TryLock());
    // TryLock took the section, so it has to be given back or the threads below would wait without
    // end.
    section.Unlock();

    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                CriticalSectionLock lock(section);
                // A plain long, so two threads inside at once could lose an update and the total
                // would miss 4 * 20000.
                counter = counter + 1;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
}

} // namespace
