/*
 * Gives region scans their common cells, with defaults, assignment and translated names, in two
 * layers: the filtered scan calls the plain one first and then handles its two filters.
 * Constructors and assignments are protected and copy construction is deleted, so a concrete scan
 * copies by default construction followed by assignment.
 */
#include "kestrane/model/mregionscan.h"

#include "kestrane/model/modeltext.h"

using ModelText::Tr;

MRegionScan::MRegionScan()
    : accuracy(Tr("Accuracy"), 0, 0), minDistance(Tr("Min Distance"), 0.0),
      maxDistance(Tr("Max Distance"), 60.0) {
    accuracy.SetOptions(ModelText::AccuracyOptions());
}

MRegionScan& MRegionScan::operator=(const MRegionScan& other) {
    MAcquisition::operator=(other);
    accuracy = other.accuracy;
    // The regions are inherited from MAcquisition, not declared here, but are assigned at this
    // level.
    scanRegions = other.scanRegions;
    minDistance = other.minDistance;
    maxDistance = other.maxDistance;
    return *this;
}

void MRegionScan::SetNamesForTranslation() {
    MAcquisition::SetNamesForTranslation();
    // The choices are set again together with the name; the two distances get only a name.
    accuracy.SetText(Tr("Accuracy"), ModelText::AccuracyOptions());
    minDistance.SetName(Tr("Min Distance"));
    maxDistance.SetName(Tr("Max Distance"));
}

MFilteredRegionScan::MFilteredRegionScan()
    : aoiFilter(Tr("AOI Filter"), 75.0), signalFilter(Tr("Signal Filter"), 1, 0) {
    signalFilter.SetOptions(ModelText::SignalFilterOptions());
}

MFilteredRegionScan& MFilteredRegionScan::operator=(const MFilteredRegionScan& other) {
    MRegionScan::operator=(other);
    aoiFilter = other.aoiFilter;
    signalFilter = other.signalFilter;
    return *this;
}

void MFilteredRegionScan::SetNamesForTranslation() {
    MRegionScan::SetNamesForTranslation();
    aoiFilter.SetName(Tr("AOI Filter"));
}
