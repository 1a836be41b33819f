#pragma once
// The IFM check and home-distance calibration (the bird-bath check): checks
// and corrects the distance from the tracker to a reflector in its home
// nest, and keeps the scale-bar check's settings.
#include "kestrane/base/reflector.h"
#include "kestrane/checks/opcheck.h"

#include <QStringList>
#include <cstdint>

class IFMcheck_cal : public OpCheck {
    DECLARE_SERIAL(IFMcheck_cal)
public:
    // Scale-bar defaults: Invar, 0.8e-6 per degree Fahrenheit at 68 F,
    // compared at the nominal temperature, 60 inches.
    static constexpr std::int32_t kDefaultScaleBarMaterial = 2;
    static constexpr double kDefaultScaleBarExpansion = 0.8;
    static constexpr double kDefaultScaleBarNominalTemperature = 68.0;
    static constexpr std::int32_t kDefaultScaleBarComparisonMode = 1;
    static constexpr double kDefaultScaleBarNominalLength = 60.0;

    // No tracker service: the form an archive creates, with the scale-bar
    // defaults until its record is read.
    IFMcheck_cal();
    // The first acquisition is named "IFM Check/Cal. Acquisition".
    explicit IFMcheck_cal(TrackerWrapper* wrapper);
    ~IFMcheck_cal() override;

    // The check's record, then a version byte (1) and the five scale-bar
    // fields (absent in version 0, which keeps those held). The reflector,
    // the report lines and the home distance are not stored.
    void Serialize(CArchive& ar) override;

    // The single-argument run stays the base one: false.
    using OpCheck::RunCheck;
    // The interactive check: homes with the reference and opens the dialog.
    // True when the operator applied a home distance, which result then
    // carries and report the check's lines. Every run starts with an empty
    // report; a report is handed on and logged in result's history even
    // after Cancel.
    virtual bool RunCheck(UBProcessor* processor, const Reflector& reference, Reflector& result,
                          QStringList& report);

    // Copy of the reference reflector of the latest run.
    Reflector reflector;
    // Lines the check's dialogs add during a run.
    QStringList reportLines;
    std::int32_t scaleBarMaterial = kDefaultScaleBarMaterial; // index into the material table
    double scaleBarExpansion = kDefaultScaleBarExpansion;     // 1e-6 per degree Fahrenheit
    double scaleBarNominalTemperature = kDefaultScaleBarNominalTemperature; // Fahrenheit
    // 0 compares at the measured temperature, 1 at the nominal one.
    std::int32_t scaleBarComparisonMode = kDefaultScaleBarComparisonMode;
    double scaleBarNominalLength = kDefaultScaleBarNominalLength; // inches
    double currentHomeDistance = 0.0;                             // metres
};
