// The process's memory read from the kernel's status text, and its log text
// read back.
#include "framework/memoryusage.h"

#include <gtest/gtest.h>

TEST(MemoryUsage, StatusGivesTheResidentSetNowAndAtItsHighest) {
    // VmPeak carries a much larger figure than VmHWM, so a parser that took the wrong peak line
    // would give 900000 instead of 61234.
    const QString status = QStringLiteral("Name:\tvantorel\nVmPeak:\t  900000 kB\n"
                                          "VmHWM:\t   61234 kB\nVmRSS:\t   51200 kB\n"
                                          "RssAnon:\t   40000 kB\n");
    const MemoryUsage usage = MemoryUsage::FromStatus(status);
    EXPECT_EQ(usage.currentKb, 51200);
    EXPECT_EQ(usage.peakKb, 61234);
    EXPECT_EQ(usage.Text(), QStringLiteral("current RSS 51200 kB, peak RSS 61234 kB"));
    // The text goes in behind a prefix because the figures have to be found inside a longer log
    // line.
    const MemoryUsage back =
        MemoryUsage::FromText(QStringLiteral("Memory at close: ") + usage.Text());
    EXPECT_EQ(back.currentKb, 51200);
    EXPECT_EQ(back.peakKb, 61234);
}

TEST(MemoryUsage, AStatusOrTextWithoutTheLinesIsUnknown) {
    // VmRSS is present but VmHWM is not: one figure alone does not make the usage known.
    EXPECT_FALSE(MemoryUsage::FromStatus(QStringLiteral("Name:\tx\nVmRSS:\t12 kB\n")).IsKnown());
    EXPECT_FALSE(MemoryUsage::FromText(QStringLiteral("Memory at close: none")).IsKnown());
}

TEST(MemoryUsage, ThisProcessHasAResidentSetNoLargerThanItsHighest) {
    const MemoryUsage usage = MemoryUsage::OfThisProcess();
    // The comparisons below mean nothing on unknown figures, so the test stops here if they could
    // not be read.
    ASSERT_TRUE(usage.IsKnown());
    EXPECT_GT(usage.currentKb, 0);
    EXPECT_LE(usage.currentKb, usage.peakKb);
}
