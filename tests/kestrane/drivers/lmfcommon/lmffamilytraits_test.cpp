// The LMF families' records against the families' difference tables: one row
// a difference, one column a family (AT500, AT9x0, ATS-L, ATS); "-" where the
// family's driver does not read that field.
#include "kestrane/drivers/lmfcommon/lmffamilytraits.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Readings are compared as text, so these two words must match the table's cells letter for
// letter.
QString Flag(bool value) {
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Writes the axis pair in the table's notation, sign and order included, so a swapped or negated
// axis shows up as a different text in the failure.
QString Axes(LmfLevelAxes axes) {
    switch (axes) {
    case LmfLevelAxes::MinusSecondFirst:
        return QStringLiteral("(-second, first)");
    case LmfLevelAxes::FirstSecond:
        return QStringLiteral("(first, second)");
    case LmfLevelAxes::MinusFirstSecond:
        return QStringLiteral("(-first, second)");
    }
    // A value that is none of the enumerators above ends here with an empty text, which equals no
    // cell of the table, so its row fails instead of passing unnoticed.
    return {};
}

// Joins the numbers in the order the record holds them and without spaces, so 10 then 11 reads
// "10,11". The order is therefore part of the comparison, and an empty list gives an empty text.
QString Types(std::span<const std::int32_t> types) {
    QStringList texts;
    for (const std::int32_t type : types)
        texts << QString::number(type);
    return texts.join(QLatin1Char(','));
}

// One row of the table. Turning every field into text lets flags, numbers, enumerators and lists
// share one row type and one comparison.
struct Difference {
    const char* what;
    // Called only for the columns whose cell is not "-", so it may rely on the field being filled
    // in for those families.
    std::function<QString(const LmfFamilyTraits&)> read;
    // Indexed by a record's place in LmfFamilyTraitsTable(), so the cells must keep that order. A
    // row with fewer than four cells still compiles: the rest are null pointers, which are read as
    // empty text and compared, not skipped.
    std::array<const char*, 4> expected;
};

// The test walks the whole array, so a new difference needs only a new row, whose cells are
// spelled exactly as its lambda writes the value.
const Difference kDifferences[] = {
    {"simulator",
     [](const LmfFamilyTraits& t) { return QString::fromLatin1(t.simulatorName); },
     {"at500simulator", "AT960Simulator", "ats800simulator", "ats600simulator"}},
    {"messenger window",
     [](const LmfFamilyTraits& t) { return QString::fromLatin1(t.messengerWindow); },
     {"LMFWindowsMessengerBaseWnd", "LMFWindowsMessengerWnd", "LMFATSLWindowsMessengerWnd",
      "LMFATSWindowsMessengerWnd"}},
    {"tracker events",
     [](const LmfFamilyTraits& t) {
         // QUuid writes its hex digits in lower case, hence the change to upper case to match the
         // cells. No cell of this row is "-", so the pointer is followed for all four records and
         // must not be null in any of them.
         return t.trackerEvents->toString(QUuid::WithBraces).toUpper();
     },
     {"{C16EB0C6-C6FA-4F60-9E1D-BA434AE160C8}", "{3EE4BA96-8473-438D-AAB9-683916F5309A}",
      "{F9F7DFA0-0CD8-45D8-AF70-9D4E65540C96}", "{5B0E7A3C-2F41-4C8E-9D36-71A4E0C2B915}"}},
    {"model text",
     [](const LmfFamilyTraits& t) {
         // Every value other than Name reads as "ProductName", so a further enumerator would need
         // its own text here to be told apart.
         return t.modelText == LmfModelText::Name ? QStringLiteral("Name")
                                                  : QStringLiteral("ProductName");
     },
     {"ProductName", "ProductName", "Name", "Name"}},
    {"refusal without the ATS600 view",
     [](const LmfFamilyTraits& t) {
         // A null message is a value to check and reads as "none", unlike "-", which leaves the
         // family out. The message is compared as the unfilled format, with both %s still in it.
         return t.missingViewMessage ? QString::fromLatin1(t.missingViewMessage)
                                     : QStringLiteral("none");
     },
     {"-", "-", "none", "Expecting ATS600, connected to tracker %s at ipaddress %s"}},
    {"selected target handed on only when ready",
     [](const LmfFamilyTraits& t) { return Flag(t.handsSelectedTargetOnlyWhenReady); },
     {"-", "-", "no", "yes"}},
    {"tracker shared with the LAS scanner",
     [](const LmfFamilyTraits& t) { return Flag(t.sharesTrackerWithScanner); },
     {"-", "-", "yes", "no"}},
    {"simulator ends at once",
     [](const LmfFamilyTraits& t) { return Flag(t.simulatorEndsAtOnce); },
     {"-", "-", "yes", "no"}},
    {"a failed move command goes on to the wait",
     [](const LmfFamilyTraits& t) { return Flag(t.move.goesOnAfterFailedCommand); },
     {"no", "no", "yes", "yes"}},
    {"an unchanged face fails",
     [](const LmfFamilyTraits& t) { return Flag(t.move.unchangedFaceFails); },
     {"no", "no", "yes", "yes"}},
    {"not-ready pauses after positioning",
     [](const LmfFamilyTraits& t) { return QString::number(t.notReadyPausesAfterPositioning); },
     {"-", "-", "1", "2"}},
    {"reflector kinds only pointed at",
     [](const LmfFamilyTraits& t) { return Types(t.pointedOnlyReflectorTypes); },
     {"-", "-", "10,11,15,16", "10,11"}},
    {"any camera failure closes the view",
     [](const LmfFamilyTraits& t) { return Flag(t.camera.anyFailureClosesView); },
     {"no", "no", "yes", "yes"}},
    {"closing leaves the view flag to the dialog",
     [](const LmfFamilyTraits& t) { return Flag(t.camera.closeLeavesViewFlag); },
     {"no", "no", "yes", "yes"}},
    {"drive dialog offers Scan",
     [](const LmfFamilyTraits& t) { return Flag(t.driveDialogOffersScan); },
     {"no", "no", "yes", "yes"}},
    {"level frame",
     [](const LmfFamilyTraits& t) { return Axes(t.levelFrameAxes); },
     {"(-second, first)", "(-second, first)", "(-second, first)", "(-first, second)"}},
    {"current inclination",
     [](const LmfFamilyTraits& t) { return Axes(t.nivelAxes); },
     {"-", "-", "(first, second)", "(-second, first)"}},
    {"OTG switch skipped when the cached flag shows it",
     [](const LmfFamilyTraits& t) { return Flag(t.otgSwitch.skipWhenCachedFlagMatches); },
     {"yes", "yes", "no", "no"}},
    {"OTG switch read first",
     [](const LmfFamilyTraits& t) { return Flag(t.otgSwitch.readSwitchFirst); },
     {"no", "no", "yes", "yes"}},
    {"level compensation needs firmware 1.1",
     [](const LmfFamilyTraits& t) { return Flag(t.levelCompNeedsFirmware11); },
     {"-", "-", "no", "yes"}},
    {"unread external station noted",
     [](const LmfFamilyTraits& t) { return Flag(t.notesUnreadExternalStation); },
     {"-", "-", "yes", "no"}},
    {"scan targets in the library",
     [](const LmfFamilyTraits& t) { return Flag(t.listsScanTargets); },
     {"-", "-", "yes", "no"}},
    {"tips beside their probe",
     [](const LmfFamilyTraits& t) { return Flag(t.listsTipsBesideTheirProbe); },
     {"-", "-", "no", "yes"}},
    {"found default reflector announced",
     [](const LmfFamilyTraits& t) { return Flag(t.announcesFoundDefaultReflector); },
     {"-", "-", "no", "yes"}},
    {"tip announced without the window",
     [](const LmfFamilyTraits& t) { return Flag(t.announcesTipWithoutWindow); },
     {"-", "-", "no", "yes"}},
    {"tip read goes on after an empty exception",
     [](const LmfFamilyTraits& t) { return Flag(t.tipReadGoesOnAfterEmptyException); },
     {"-", "-", "no", "yes"}},
    {"position at once without the window",
     [](const LmfFamilyTraits& t) { return Flag(t.sendsPositionAtOnceWithoutWindow); },
     {"-", "-", "yes", "no"}},
    {"controller features taken",
     [](const LmfFamilyTraits& t) { return Flag(t.takesFeatureResults); },
     {"-", "-", "yes", "no"}},
    {"stationary points leave their report text",
     [](const LmfFamilyTraits& t) { return Flag(t.reportsStationaryPoints); },
     {"-", "-", "no", "yes"}},
    {"feature scan (four scan flags, three phases of the camera scan)",
     [](const LmfFamilyTraits& t) { return Flag(t.hasFeatureScan); },
     {"-", "-", "yes", "no"}},
    {"Send Cloud Data with Features offered",
     [](const LmfFamilyTraits& t) { return Flag(t.offersSendCloudWithFeatures); },
     {"-", "-", "yes", "no"}},
    {"estimate replaces the controller's shapes",
     [](const LmfFamilyTraits& t) { return Flag(t.estimateReplacesControllerShapes); },
     {"-", "-", "no", "yes"}},
    {"missing regions and lines shown beyond the report lines",
     [](const LmfFamilyTraits& t) { return Flag(t.showsMissingScanShapes); },
     {"-", "-", "no", "yes"}},
};

} // namespace

TEST(LmfFamilyTraitsTest, EachFamilysRecordHoldsItsDifferences) {
    const std::span<const LmfFamilyTraits> table = LmfFamilyTraitsTable();
    // Fatal on purpose: the loop below takes its bound from the table and uses it to index the
    // four cells of a row, so a fifth record would read past them, and a missing one would leave
    // its column unchecked.
    ASSERT_EQ(table.size(), 4u);
    for (const Difference& difference : kDifferences) {
        // A failure such as "yes" against "no" says little by itself; this trace adds the row and
        // the inner one the family.
        SCOPED_TRACE(difference.what);
        for (std::size_t column = 0; column < table.size(); ++column) {
            const QString expected = QString::fromLatin1(difference.expected[column]);
            // The skip comes before the read, so a field the family's driver does not use is
            // neither converted nor compared, whatever its record holds.
            if (expected == QLatin1String("-"))
                continue;
            SCOPED_TRACE(table[column].name);
            EXPECT_EQ(difference.read(table[column]), expected);
        }
    }
}

TEST(LmfFamilyTraitsTest, EachFamilyFindsItsOwnRecord) {
    for (const LmfFamily family :
         {LmfFamily::AT500, LmfFamily::AT9x0, LmfFamily::ATSL, LmfFamily::ATS}) {
        // Catches a record that was placed under another family's enumerator.
        EXPECT_EQ(LmfTraitsOf(family).family, family);
        // Compares addresses, so the lookup must return the table's own entry and not an equal
        // copy. It also ties each enumerator's number to its index in the table: reordering one
        // without the other fails here.
        EXPECT_EQ(&LmfTraitsOf(family), &LmfFamilyTraitsTable()[std::size_t(family)]);
    }
}
