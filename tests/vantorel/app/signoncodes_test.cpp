// The host's instrument-type codes: the tracker type each selects, or the
// refusal and its text.
#include "vantorel/app/signoncodes.h"

#include <gtest/gtest.h>

namespace {

// The comparison below is of the whole string, line breaks included, so a change of wording or of
// a break in SignOnRefusalText has to be made here too.
const QString kApiText =
    QStringLiteral("This model must be run with\nAPI Device Interface\nInterface will close.");
const QString kIncompatibleText =
    QStringLiteral("Vexlar Closed the port due to\nInstrument compatibility.  Check the "
                   "instrument\ntype in Vexlar.");

struct CodeCase {
    int code;
    // A refusal does not imply -1: code 113 is refused with ApiDeviceInterface yet still decodes
    // to type 8, while the Incompatible rows give -1. Whether a code is served therefore shows in
    // the refusal, not in the type.
    int type;
    SignOnRefusal refusal;
};

} // namespace

TEST(SignOnCodesTest, EachHostCodeSelectsItsTrackerTypeOrIsRefused) {
    const SignOnRefusal served = SignOnRefusal::None;
    const SignOnRefusal api = SignOnRefusal::ApiDeviceInterface;
    const SignOnRefusal other = SignOnRefusal::Incompatible;
    // Codes may share a type, as 43 and 89 both give 1, so a type does not lead back to one code.
    // The Incompatible rows include near misses, 7 beside 8, 44 beside 43 and 213 beside 214, and
    // both ends of the unsigned 16-bit range.
    const CodeCase cases[] = {
        {8, 0, served},    {43, 1, served},   {89, 1, served},   {19, 2, served},
        {42, 4, served},   {108, 4, served},  {68, 6, served},   {69, 7, served},
        {110, 9, served},  {144, 11, served}, {148, 12, served}, {154, 14, served},
        {161, 15, served}, {182, 16, served}, {158, 17, served}, {121, 18, served},
        {159, 19, served}, {141, 20, served}, {122, 21, served}, {150, 22, served},
        {207, 23, served}, {214, 25, served}, {113, 8, api},     {123, 8, api},
        {183, 8, api},     {208, 8, api},     {149, 13, api},    {184, 13, api},
        {185, 13, api},    {209, 13, api},    {0, -1, other},    {7, -1, other},
        {44, -1, other},   {213, -1, other},  {65535, -1, other}};
    for (const CodeCase& c : cases) {
        const SignOnDecision decision = DecodeSignOnCode(c.code);
        // EXPECT lets the loop go on after a mismatch, and the streamed code tells which row
        // failed.
        EXPECT_EQ(decision.trackerType, c.type) << "host code " << c.code;
        EXPECT_EQ(decision.refusal, c.refusal) << "host code " << c.code;
    }
}

TEST(SignOnCodesTest, RefusalsExplainThemselves) {
    EXPECT_EQ(SignOnRefusalText(SignOnRefusal::ApiDeviceInterface), kApiText);
    EXPECT_EQ(SignOnRefusalText(SignOnRefusal::Incompatible), kIncompatibleText);
    EXPECT_TRUE(SignOnRefusalText(SignOnRefusal::None).isEmpty());
}

TEST(SignOnCodesTest, MitutoyoInstrumentsAreNamedByTheirCode) {
    EXPECT_EQ(MitutoyoTrackerName(183), QStringLiteral("SpaceTrac-AI"));
    // Codes 184 and 185 both decode to type 13 but have different names, so the name has to come
    // from the code; the type would not tell them apart.
    EXPECT_EQ(MitutoyoTrackerName(184), QStringLiteral("SpaceTrac-AP"));
    EXPECT_EQ(MitutoyoTrackerName(185), QStringLiteral("SpaceTrac-A"));
    // A served code without a name of its own gives an empty string.
    EXPECT_TRUE(MitutoyoTrackerName(43).isEmpty());
}
