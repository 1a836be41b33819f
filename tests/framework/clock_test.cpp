/*
 * Checks the clock and the random source through their static calls, which share state across the
 * whole program. A clock test installs a function as the source, compares what the clock returns
 * with it, then passes an empty function to bring the system's time back, so later tests don't
 * read a stale source. A random test calls Seed before it draws, since its results would otherwise
 * depend on the draws made before it.
 */
#include "framework/clock.h"

#include <QSet>
#include <QThread>
#include <climits>
#include <gtest/gtest.h>

TEST(Clock, InjectedTickSourceIsUsedUntilReset) {
    // Each read takes one entry, so a fourth read before the reset would call takeFirst on an
    // empty list. The step from 0xFFFFFFF0 to 5 is a wrapped counter, handed through unchanged.
    QList<quint32> ticks = {0xFFFFFFF0u, 5u, 1000u};
    Clock::SetTickSource([&ticks] { return ticks.takeFirst(); });
    EXPECT_EQ(Clock::GetTickCount(), 0xFFFFFFF0u);
    EXPECT_EQ(Clock::GetTickCount(), 5u);
    EXPECT_EQ(Clock::GetTickCount(), 1000u);
    Clock::SetTickSource({});

    const quint32 start = Clock::GetTickCount();
    QThread::msleep(60);
    // Unsigned subtraction stays right across a wrap: 5 - 0xFFFFFFF0 gives 21.
    const quint32 elapsed = Clock::GetTickCount() - start;
    EXPECT_GE(elapsed, 50u);
    EXPECT_LT(elapsed, 5000u);
}

TEST(Clock, InjectedLocalTimeIsUsedUntilReset) {
    const QDateTime fixed(QDate(2009, 4, 17), QTime(13, 45, 12));
    Clock::SetLocalTimeSource([fixed] { return fixed; });
    EXPECT_EQ(Clock::CurrentLocalTime(), fixed);
    Clock::SetLocalTimeSource({});
    EXPECT_LT(qAbs(Clock::CurrentLocalTime().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(Clock, MillisecondReadsFollowTheInjectedLocalTime) {
    // Two hours east of UTC, whatever zone the machine is in.
    const QDateTime fixed(QDate(2026, 7, 1), QTime(12, 0, 0, 250), Qt::OffsetFromUTC, 7200);
    Clock::SetLocalTimeSource([fixed] { return fixed; });
    EXPECT_EQ(Clock::CurrentMSecsSinceEpoch(), fixed.toMSecsSinceEpoch());
    // The instant is 10:00:00.250 UTC; adding the offset of 7200 s makes the count read
    // 12:00:00.250 when taken as UTC.
    EXPECT_EQ(Clock::CurrentLocalMSecs(), fixed.toMSecsSinceEpoch() + 7'200'000);
    Clock::SetLocalTimeSource({});
}

TEST(Clock, LocalMillisecondsAreTheLocalWallClock) {
    const auto wall = [](const QDateTime& t) {
        return t.toMSecsSinceEpoch() + qint64(t.offsetFromUtc()) * 1000;
    };
    const QDateTime before = QDateTime::currentDateTime();
    const qint64 local = Clock::CurrentLocalMSecs();
    const qint64 utc = Clock::CurrentMSecsSinceEpoch();
    const QDateTime after = QDateTime::currentDateTime();
    // The bounds are inclusive because all four reads can fall in the same millisecond.
    EXPECT_GE(local, wall(before));
    EXPECT_LE(local, wall(after));
    EXPECT_GE(utc, before.toMSecsSinceEpoch());
    EXPECT_LE(utc, after.toMSecsSinceEpoch());
}

TEST(RandomSource, SameSeedSameSequence) {
    const auto draw = [] {
        QList<double> values;
        for (int i = 0; i < 20; ++i) {
            values << RandomSource::Next() << RandomSource::Uniform()
                   << RandomSource::Bounded(-7, 7);
        }
        return values;
    };
    RandomSource::Seed(42);
    const QList<double> first = draw();
    RandomSource::Seed(42);
    EXPECT_EQ(draw(), first);
    RandomSource::Seed(43);
    EXPECT_NE(draw(), first);
}

TEST(RandomSource, FilledDrawsAreTheSingleDrawsInOrder) {
    RandomSource::Seed(11);
    QList<double> single;
    for (int i = 0; i < 1000; ++i)
        single << RandomSource::Uniform();
    const double after = RandomSource::Uniform();
    RandomSource::Seed(11);
    QList<double> filled(1000);
    RandomSource::FillUniform(filled.data(), 300);
    // An empty fill must use up no draw, or the 700 values after it would be shifted.
    RandomSource::FillUniform(filled.data() + 300, 0);
    RandomSource::FillUniform(filled.data() + 300, 700);
    EXPECT_EQ(filled, single);
    // Equal only if the fills advanced the generator by exactly 1000 draws.
    EXPECT_EQ(RandomSource::Uniform(), after);
}

TEST(RandomSource, SequenceIsTheStandardSixtyFourBitMersenneTwister) {
    // The first output of mt19937_64 under its default seed is 14514284786278117030;
    // Next hands out its upper half.
    RandomSource::Seed(5489);
    EXPECT_EQ(RandomSource::Next(), 3379370268u);
}

TEST(RandomSource, DrawsStayInTheirRanges) {
    RandomSource::Seed(7);
    QSet<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const double u = RandomSource::Uniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const int small = RandomSource::Bounded(-2, 2);
        ASSERT_GE(small, -2);
        ASSERT_LE(small, 2);
        seen.insert(small);
        // Bounds given in reverse are accepted and cover the same range, 1 to 3.
        const int swapped = RandomSource::Bounded(3, 1);
        ASSERT_GE(swapped, 1);
        ASSERT_LE(swapped, 3);
    }
    // Both ends are included: -2, -1, 0, 1 and 2 all turn up.
    EXPECT_EQ(seen.size(), 5);
    EXPECT_EQ(RandomSource::Bounded(9, 9), 9);

    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 200; ++i) {
        // This range holds 2^32 values, a count that overflows 32 bits to 0.
        const int any = RandomSource::Bounded(INT_MIN, INT_MAX);
        negative |= any < 0;
        positive |= any > 0;
    }
    EXPECT_TRUE(negative && positive);
}
