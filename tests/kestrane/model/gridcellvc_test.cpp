// The numeric grid cell: parsing, display, rounding and the exact value.
#include "kestrane/model/gridcellvc.h"

#include <gtest/gtest.h>

namespace {

// A cell that shows 7.25 and is not marked modified.
void Prepare(GridCellVC& cell) {
    cell.SetValue(7.25);
    cell.SetState(0);
}

TEST(GridCellVC, ParseTable) {
    const struct {
        const char* text;
        bool changes;
        const char* shown;
        double value;
    } cases[] = {
        {"12.5", true, "12.5000", 12.5},
        {"+-3.2", true, "-3.2000", -3.2},
        {"-+3.2", true, "-3.2000", -3.2},
        {".5", true, "0.5000", 0.5},
        {"5-", true, "5.0000", 5.0},
        {"0012", true, "12.0000", 12.0},
        {"-", true, "7.2500", 7.25}, // no number: the value stays
        {"", true, "", 7.25},        // empty: shown empty, value kept
        {"1e3", false, "7.2500", 7.25},
        {"12,5", false, "7.2500", 7.25},
        {"-1-", false, "7.2500", 7.25},
        {"1.2.3", false, "7.2500", 7.25},
        {"++1", false, "7.2500", 7.25},
        {" 5", false, "7.2500", 7.25},
        {"abc", false, "7.2500", 7.25},
    };
    for (const auto& c : cases) {
        GridCellVC cell;
        Prepare(cell);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(cell.ValidateEdit(text), c.changes) << c.text;
        cell.SetText(text);
        EXPECT_EQ(cell.GetText(), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_DOUBLE_EQ(cell.GetValue(), c.value) << c.text;
        EXPECT_EQ(cell.GetValueText(), c.changes ? text : QStringLiteral("7.2500")) << c.text;
        EXPECT_EQ((cell.GetState() & GVIS_MODIFIED) != 0, c.changes) << c.text;
    }
}

TEST(GridCellVC, SetValueRoundsToThePrecisionShown) {
    GridCellVC cell;
    cell.SetValue(0.123456);
    EXPECT_DOUBLE_EQ(cell.GetValue(), 0.1235);
    EXPECT_EQ(cell.GetText(), QStringLiteral("0.1235"));
    EXPECT_EQ(cell.GetValueText(), QStringLiteral("0.1235"));
    EXPECT_EQ(cell.GetExactValue(), 0.123456);
    EXPECT_TRUE(cell.GetState() & GVIS_MODIFIED);

    cell.SetPrecision(6);
    cell.SetValue(12.345678);
    EXPECT_EQ(cell.GetText(), QStringLiteral("12.345678"));
    cell.SetPrecision(4);
    cell.SetValue(2.00005);
    EXPECT_EQ(cell.GetText(), QStringLiteral("2.0001"));
    // As "%.*f" writes it: a negative value that rounds to zero keeps its sign.
    cell.SetValue(-0.00001);
    EXPECT_EQ(cell.GetText(), QStringLiteral("-0.0000"));
}

TEST(GridCellVC, AnUneditedCellGivesBackTheExactValue) {
    GridCellVC cell;
    cell.SetPrecision(6);
    cell.SetScaledValue(0.0254, 0.3048); // 0.0254 m shown in feet
    cell.SetState(0);
    EXPECT_EQ(cell.GetText(), QStringLiteral("0.083333"));
    EXPECT_EQ(cell.GetScaledValue(0.3048), 0.0254);
    // Another factor: the exact shown-unit value times that factor.
    EXPECT_DOUBLE_EQ(cell.GetScaledValue(1.0), 0.0254 / 0.3048);

    cell.SetText(QStringLiteral("0.1"));
    EXPECT_DOUBLE_EQ(cell.GetScaledValue(0.3048), 0.1 * 0.3048);

    GridCellVC plain;
    plain.SetValue(12.345678);
    plain.SetState(0);
    EXPECT_EQ(plain.GetScaledValue(2.0), 12.345678 * 2.0);
    // Being given its own text again is not a new value.
    plain.SetText(plain.GetText());
    EXPECT_EQ(plain.GetExactValue(), 12.345678);
    EXPECT_DOUBLE_EQ(plain.GetScaledValue(2.0), 12.3457 * 2.0);
}

TEST(GridCellVC, ARefusedTextKeepsTheExactValue) {
    GridCellVC cell;
    cell.SetPrecision(6);
    cell.SetScaledValue(0.0254, 0.3048);
    cell.SetState(0);
    cell.SetText(QStringLiteral("1e3"));
    EXPECT_EQ(cell.GetState() & GVIS_MODIFIED, 0u);
    EXPECT_EQ(cell.GetScaledValue(0.3048), 0.0254);
}

} // namespace
