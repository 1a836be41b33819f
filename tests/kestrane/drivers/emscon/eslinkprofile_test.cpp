// The differences between the four emScon driver classes, one row per
// difference, against what each class's link profile says.
#include "kestrane/drivers/emscon/ruvav403eslowlevel.h"
#include "kestrane/drivers/emscon/ruvaveslowlevel.h"
#include "kestrane/drivers/emscon/ruvavlittleeslowlevel.h"
#include "kestrane/drivers/emscon/ruvavpathfindereslowlevel.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// One row of the table below: a yes-or-no member of the link profile together with the value it
// must have in each of the four driver classes. Keeping the member as data lets one loop check the
// whole table, so a further difference costs one row and no further test code. It is a plain
// aggregate filled by position, so the order of its members has to match the order in which
// DIFFERENCE writes them.
struct ProfileDifference {
    // The member's own spelling, used only in the failure message: a pointer to member cannot be
    // printed as a name, so without this text a failing row could not be told from the others.
    const char* name;
    // A pointer to member is bound to no particular profile, so the same row can be applied to
    // each of the four objects in turn. Its type admits bool members only; the model, the status
    // window and the caption therefore cannot be rows and have a test of their own at the end.
    bool EsLinkProfile::*field;
    // AT9xx, AT403, AT401, AT402.
    std::array<bool, 4> expected;
};

// Builds a row from a single mention of the member: #field turns it into the text and
// &EsLinkProfile::field into the pointer, so the two cannot drift apart, and a member that is
// renamed or removed stops the build here. DIFFERENCE(hasIfm, true, false, false, false) becomes
// {"hasIfm", &EsLinkProfile::hasIfm, {true, false, false, false}}. The macro demands all four
// values; in a hand-written brace list a forgotten last one would quietly become false.
#define DIFFERENCE(field, at9xx, at403, at401, at402)                                              \
    ProfileDifference {                                                                            \
#field, &EsLinkProfile::field, {                                                           \
            at9xx, at403, at401, at402                                                             \
        }                                                                                          \
    }

// The expected values are written out here and not derived from the profiles. That matters because
// the link tests choose their expectations by the profile itself: with parksHeadOnClose they
// expect one park command, without it none, so they would follow a changed flag without failing.
// This table is what notices the change. Only members with a row are compared, so a new bool in
// the profile needs its row here, with the values in the order AT9xx, AT403, AT401, AT402, which
// is not numerical.
const ProfileDifference kDifferences[] = {
    DIFFERENCE(parksHeadOnClose, true, true, false, false),
    DIFFERENCE(waitsForStop, false, false, true, true),
    DIFFERENCE(eventsEndSettingWaits, true, false, false, false),
    DIFFERENCE(trackerStatusNeedsVersion2, true, false, false, false),
    DIFFERENCE(measurementStatusNeedsVersion2, true, false, true, true),
    DIFFERENCE(setSystemParameterTrueWithoutSocket, true, false, false, false),
    DIFFERENCE(setSystemSettingsTrueWithoutSocket, false, true, false, false),
    DIFFERENCE(setProbeFailureEndsWait, true, true, false, true),
    DIFFERENCE(colourCamera, false, true, false, true),
    DIFFERENCE(startUpChecksLaser, true, false, false, false),
    DIFFERENCE(startFailuresAlwaysBoxed, false, false, true, true),
    DIFFERENCE(needsAT400Controller, false, true, true, true),
    DIFFERENCE(alwaysNewerFirmware, false, true, false, false),
    DIFFERENCE(initStopsWithoutMeteoStation, false, true, false, false),
    DIFFERENCE(initPausesAfterUnits, false, false, true, true),
    DIFFERENCE(initSetsHardwareFirst, false, true, false, false),
    DIFFERENCE(initReadsMeasurementStatus, false, true, false, false),
    DIFFERENCE(reInitEndsOnAnswer, true, false, false, false),
    DIFFERENCE(fastModesClearStationaryTime, false, true, false, false),
    DIFFERENCE(usesBaseMeasurementMode, true, false, false, false),
    DIFFERENCE(idleUntilStarted, true, false, false, false),
    DIFFERENCE(weatherStationAlwaysInstalled, false, true, false, false),
    DIFFERENCE(keepsTriggerSetUp, true, false, false, false),
    DIFFERENCE(firmwareGenerationFromVersion, false, true, true, true),
    DIFFERENCE(hasBatteries, false, true, true, true),
    DIFFERENCE(hasTiltDetection, false, true, true, true),
    DIFFERENCE(knowsInitRetry, false, true, true, true),
    DIFFERENCE(knowsAT40xSensors, false, true, false, true),
    DIFFERENCE(statusReportsLaserAndWeather, false, true, true, true),
    DIFFERENCE(notReadyClearsBusy, true, false, false, false),
    DIFFERENCE(tracks6DStatus, true, false, false, false),
    DIFFERENCE(keepsTrackerState, false, true, true, true),
    DIFFERENCE(partTemperatureFailureMarksNoSensor, false, true, true, true),
    DIFFERENCE(remoteShowsPriorConnection, false, true, true, true),
    DIFFERENCE(reportsBeamBreakDirectly, true, false, false, false),
    DIFFERENCE(stopWaitsForAnswer, false, true, true, true),
    DIFFERENCE(goAndMeasure, false, true, true, true),
    DIFFERENCE(startFailureEndsProbeMeasurement, false, true, true, true),
    DIFFERENCE(initFailureEndsProgram, true, false, false, false),
    DIFFERENCE(lockConfirmedByMeasurementStatus, true, false, false, false),
    DIFFERENCE(reportsLaserWarmUp, false, true, true, true),
    DIFFERENCE(weatherMonitorFromEvents, true, false, false, false),
    DIFFERENCE(handlesTargetMismatch, false, true, true, true),
    DIFFERENCE(measuresOnProbeButton, false, true, false, true),
    DIFFERENCE(probeButtonAlwaysTriggers, true, false, false, false),
    DIFFERENCE(partTemperatureWhileBusy, false, true, true, true),
    DIFFERENCE(nivelEvents, true, false, false, false),
    DIFFERENCE(levelStateEvents, false, true, true, true),
    DIFFERENCE(quickReleaseBoxes, true, false, false, false),
    DIFFERENCE(levelRecoversWithoutReInit, false, true, false, false),
    DIFFERENCE(serverWaitWatchesBusy, false, false, true, true),
    DIFFERENCE(tracksMoveEndedLocked, true, false, false, false),
    DIFFERENCE(clearsBeamBeforeMove, true, false, false, false),
    DIFFERENCE(marksAdmDistance, true, false, false, false),
    DIFFERENCE(searchesWithFindReflector, false, true, true, true),
    DIFFERENCE(hasIfm, true, false, false, false),
    DIFFERENCE(hasHome, true, false, false, false),
    DIFFERENCE(changeFaceEndsOnAnswer, false, true, true, true),
    DIFFERENCE(namesFacesByNumber, false, true, true, true),
    DIFFERENCE(pollsAskReflectorPosition, true, false, false, false),
    DIFFERENCE(hasMotorSwitch, true, true, false, false),
    DIFFERENCE(keepsPowerLockSet, true, false, false, false),
    DIFFERENCE(spiralSearchSwitchable, true, false, false, false),
    DIFFERENCE(waitedStartMarksStarted, false, true, false, false),
    DIFFERENCE(startMarksStarted, false, true, false, true),
    DIFFERENCE(onlyControllerMeasurement, false, true, true, true),
    DIFFERENCE(setsStationaryModeOnServer, false, true, true, true),
    DIFFERENCE(alwaysSubtractsAdmOffset, false, true, true, true),
    DIFFERENCE(alarmsFromStoredWeather, true, false, false, false),
    DIFFERENCE(singleResultEndsGoAndMeasure, false, true, true, true),
    DIFFERENCE(hasSecondSingleMeasurement, true, true, false, false),
    DIFFERENCE(resultTextsShowLevelComp, false, true, false, false),
    DIFFERENCE(beepsOnDroppedProbeResult, false, true, false, true),
    DIFFERENCE(plainOrientationInHostFrame, true, false, false, false),
    DIFFERENCE(probeResultsCarryWeather, true, true, false, true),
    DIFFERENCE(probeTextsShowFace, true, false, false, false),
    DIFFERENCE(probeTextsNameBProbe, false, true, false, true),
    DIFFERENCE(probeResultReplacesBuffer, false, true, false, true),
    DIFFERENCE(probeResultEndsMeasurement, false, true, true, true),
    DIFFERENCE(sixDResultsUpdateHost, true, false, false, false),
    DIFFERENCE(listsProbes, true, false, true, false),
    DIFFERENCE(placeholderFirst, true, false, false, false),
    DIFFERENCE(defaultReflectorIsCcr, true, false, false, false),
    DIFFERENCE(activeTipAnsweredByState, true, false, false, false),
    DIFFERENCE(sixDReflectorsAs3D, false, false, true, false),
    DIFFERENCE(threeDSetsMeasurementMode, true, false, false, false),
    DIFFERENCE(setsProbeDirectly, false, true, true, true),
    DIFFERENCE(hasNoTipSwitch, true, false, false, false),
    DIFFERENCE(tipAdapterSetsNoTip, true, false, false, false),
    DIFFERENCE(boxesUnknownTipAdapter, false, true, true, true),
    DIFFERENCE(resendsOrientationTip, true, false, false, false),
    DIFFERENCE(probeSwitchKeepsOrientationTip, true, false, false, false),
    DIFFERENCE(reportsProbeSwitchError, true, false, false, false),
    DIFFERENCE(boxesProbeSwitchError, false, false, true, false),
    DIFFERENCE(tProbeNamedWithSerial, true, false, false, false),
    DIFFERENCE(listsType3Probes, true, false, false, false),
    DIFFERENCE(namesType5MultiFace, false, true, true, true),
    DIFFERENCE(nivelInMilliradians, true, false, false, false),
    DIFFERENCE(nivelNeedsStartedTracker, true, false, false, false),
    DIFFERENCE(nivelReadWaitsLonger, false, false, true, true),
    DIFFERENCE(nivelTextsSayLevel, false, false, true, true),
    DIFFERENCE(levelMissingPausesLong, false, true, true, true),
    DIFFERENCE(hasLevelCompensator, false, true, true, true),
    DIFFERENCE(levelMonitorModeless, true, false, false, false),
    DIFFERENCE(levelCompRefreshesButton, false, true, false, false),
    DIFFERENCE(levelCompUpdatesRemote, false, false, true, false),
    DIFFERENCE(bProbeCannotScan, false, true, false, false),
    DIFFERENCE(scansOnServer, true, true, false, false),
    DIFFERENCE(scanHaltsOnlyOnLostDistance, false, true, false, false),
    DIFFERENCE(scanResultEndsMeasurement, false, true, true, true),
    DIFFERENCE(hasSecondMultiMeasurement, true, true, false, false),
    DIFFERENCE(triggeredPointsAlone, true, false, false, false),
    DIFFERENCE(streamingByParameter, true, false, false, false),
    DIFFERENCE(poseQuerySetsMode, true, false, true, false),
    DIFFERENCE(pollWaitsForStart, true, false, false, false),
    DIFFERENCE(recordKeepsFrontBack, true, false, false, false),
    DIFFERENCE(canRunWithoutInit, false, true, true, true),
    DIFFERENCE(offersIPDiscovery, false, true, false, true),
    DIFFERENCE(driverStateIsNewerFirmware, false, false, true, true),
    DIFFERENCE(statusUpdateReadsMeasurementStatus, false, true, true, true),
    DIFFERENCE(systemInfoReadsModules, true, false, false, false),
    DIFFERENCE(systemInfoAsksSystemInformation, false, false, true, false),
    DIFFERENCE(checks6DByMeasurementMode, false, true, false, false),
    DIFFERENCE(alwaysHoldsPosition, false, false, true, true),
    DIFFERENCE(settingsHaveAdmParameters, true, false, false, false),
    DIFFERENCE(levelCompSetBeforeSettings, false, false, true, true),
    DIFFERENCE(levelCompSetAfterSettings, false, true, false, false),
    DIFFERENCE(hasMouseDrive, true, false, false, false),
    DIFFERENCE(cameraViewSwitchesCameraOn, true, false, false, false),
    DIFFERENCE(hasAT40xWizards, false, true, true, true),
    DIFFERENCE(hasTipWizards, false, true, false, true),
    DIFFERENCE(longRestartAfterCheckMenu, false, false, true, false),
    DIFFERENCE(wizardResultQuietable, true, false, false, false),
    DIFFERENCE(hasTMacWizards, true, false, false, false),
    DIFFERENCE(hasWebApp, true, false, false, false),
    DIFFERENCE(hasExternalTrigger, true, false, false, false),
    DIFFERENCE(hasUtilitiesMenu, true, false, false, false),
    DIFFERENCE(slowMeteoStation, false, false, true, true),
    DIFFERENCE(tracksPartSensor, true, false, false, false),
};

#undef DIFFERENCE

// Compares the table with the profiles, row by row and, within a row, class by class. The index i
// ties three arrays together: the profile read, the expected value and the name printed must all
// stand for the same class at the same position.
TEST(EsLinkProfileTest, EachDriverClassHasItsModelsDifferences) {
    // The order has to be that of the columns of the table. If the last two were exchanged, the
    // listsProbes row (true, false, true, false) would look for the AT401's true in the AT402's
    // profile and fail, although both profiles were right. The array holds addresses, so the
    // classes' own profile objects are read and not copies.
    const std::array<const EsLinkProfile*, 4> profiles{
        &RuvavESLowLevel::kProfile, &Ruvav403ESLowLevel::kProfile, &RuvavLittleESLowLevel::kProfile,
        &RuvavPathfinderESLowLevel::kProfile};
    // Serves the failure message only, but a wrong order here would blame the wrong class for a
    // mismatch.
    const std::array<const char*, 4> names{"AT9xx", "AT403", "AT401", "AT402"};
    // For parksHeadOnClose the inner loop compares the four profiles with true, true, false,
    // false. The ->* operator binds less tightly than the index and the dot, so
    // profiles[i]->*row.field applies the row's pointer to the i-th profile without parentheses.
    // EXPECT_EQ does not end the test, so one run reports all the rows that differ; an ASSERT
    // would stop at the first.
    for (const ProfileDifference& row : kDifferences)
        for (size_t i = 0; i < profiles.size(); ++i)
            EXPECT_EQ(profiles[i]->*row.field, row.expected[i])
                << row.name << " of the " << names[i];
}

// Covers three profile members that are not bool and so do not fit the table: an enumerator for
// the model, one for the status window, and a text.
TEST(EsLinkProfileTest, EachDriverClassNamesItsModelWindowAndCaption) {
    EXPECT_EQ(RuvavESLowLevel::kProfile.model, EsModel::at9xx);
    EXPECT_EQ(Ruvav403ESLowLevel::kProfile.model, EsModel::at403);
    // The names of these last two classes carry no model number. This line and the next fix which
    // is which, and the third and fourth columns of the table above rest on the same pairing.
    EXPECT_EQ(RuvavLittleESLowLevel::kProfile.model, EsModel::at401);
    EXPECT_EQ(RuvavPathfinderESLowLevel::kProfile.model, EsModel::at402);
    // Each class is expected to have a different status window. The enumerators are easily
    // confused: at4xx belongs to the AT401 alone, while the AT403 and the AT402 each have one
    // bearing their own number.
    EXPECT_EQ(RuvavESLowLevel::kProfile.statusWindow, EsStatusWindow::modal);
    EXPECT_EQ(Ruvav403ESLowLevel::kProfile.statusWindow, EsStatusWindow::at403);
    EXPECT_EQ(RuvavLittleESLowLevel::kProfile.statusWindow, EsStatusWindow::at4xx);
    EXPECT_EQ(RuvavPathfinderESLowLevel::kProfile.statusWindow, EsStatusWindow::at402);
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two C strings would compare their
    // addresses, which may differ for equal text. The AT9xx and the AT403 share one caption, so
    // the caption alone does not tell these two apart, whereas the model does.
    EXPECT_STREQ(RuvavESLowLevel::kProfile.settingsCaption, "Ruvav emScon");
    EXPECT_STREQ(Ruvav403ESLowLevel::kProfile.settingsCaption, "Ruvav emScon");
    EXPECT_STREQ(RuvavLittleESLowLevel::kProfile.settingsCaption, "Ruvav 401");
    EXPECT_STREQ(RuvavPathfinderESLowLevel::kProfile.settingsCaption, "Ruvav 402");
}

} // namespace
