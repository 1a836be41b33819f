#include "framework/vectorstate.h"

#include <QHash>
#include <QIcon>
#include <QString>
#include <gtest/gtest.h>

namespace {

#if defined(__x86_64__)
// A 256-bit instruction with no vzeroupper after it, as an AVX routine that
// leaves its state behind would. The function itself is no AVX function, so
// the compiler adds no vzeroupper of its own on the way out.
void DirtyAvxUpper() {
    asm volatile("vcmpps $0xf, %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
}
#endif

class VectorStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (VectorState::AvxUpperInUse() < 0)
            GTEST_SKIP() << "this processor does not report its AVX state";
    }
};

} // namespace

#if defined(__x86_64__)
TEST_F(VectorStateTest, ClearingMarksTheUpperHalvesUnused) {
    DirtyAvxUpper();
    EXPECT_EQ(VectorState::AvxUpperInUse(), 1);
    VectorState::ClearAvxUpper();
    EXPECT_EQ(VectorState::AvxUpperInUse(), 0);
    // Again, as each loop entry does.
    DirtyAvxUpper();
    VectorState::ClearAvxUpper();
    EXPECT_EQ(VectorState::AvxUpperInUse(), 0);
}
#endif

// The Qt calls that have been seen to leave the state in use: whatever they
// leave, clearing ends it.
TEST_F(VectorStateTest, ClearingAfterQtStringAndIconCallsLeavesTheUpperHalvesUnused) {
    const QString text = QStringLiteral("a string long enough for the wide hash routines: "
                                        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    volatile size_t hash = qHash(text);
    (void)hash;
    QHash<QString, int> table;
    table.insert(text, 1);
    const QIcon icon = QIcon::fromTheme(QStringLiteral("document-open"));
    EXPECT_GE(VectorState::AvxUpperInUse(), 0);
    VectorState::ClearAvxUpper();
    EXPECT_EQ(VectorState::AvxUpperInUse(), 0);
}

TEST(VectorStateHasAvxTest, AvxAndItsStateReportAgree) {
    // A processor that reports the state in use runs AVX.
    if (VectorState::AvxUpperInUse() >= 0)
        EXPECT_TRUE(VectorState::HasAvx());
    else
        GTEST_SKIP() << "this processor does not report its AVX state";
}
