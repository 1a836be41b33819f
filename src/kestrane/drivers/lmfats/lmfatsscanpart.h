#pragma once
// The state of the ATS drivers' measurements and scans: the SVI settings
// and their dialog record, the delivery periods, the point limit, the
// measurement and scan flags, the stripe and region the points reach, the
// scan's distance limits and the shapes sent to the camera dialog.

// The settings dialog's fields: the three distances in the program's
// distance unit, the stationary choice (0 "Fast", 1 "Standard", 2
// "Precise") and, where the driver offers it, "Send Cloud Data with
// Features".
struct LmfAtsSettingsRecord {
    double maxPartDeviation = 0.0;
    double threshold = 0.0;
    double rejection = 0.0;
    bool stationaryAtEnd = false;
    int stationaryChoice = 0;
    bool offersSendCloudWithFeatures = false;
    bool sendCloudWithFeatures = false;
};

struct LmfAtsScanPart {
    // The stationary times the dialog's three choices store.
    static constexpr double kStationaryFast = 0.5;
    static constexpr double kStationaryStandard = 2.5;
    static constexpr double kStationaryPrecise = 10.0;

    // The SVI settings.
    double m_sviMaxPartDeviation = 0.0127; // metres
    double m_sviThreshold = 7.62e-05;      // metres
    double m_sviRejection = 0.127;         // metres
    bool m_bSviStationaryAtEnd = false;
    double m_sviStationaryMeasValue = kStationaryFast;
    double m_scanFlushPeriod = 0.25;    // seconds
    double m_pointDeliveryPeriod = 0.1; // seconds
    // Handed with the closing cloud of every scan.
    bool m_bScanEndCloudFlag = false;
    int m_pointTarget = 0; // 0 or less: no limit
    int m_pointCount = 0;
    bool m_bMeasurementPending = false;
    // The tracker reported the running measurement failed.
    bool m_bMeasurementFailed = false;
    bool m_bMeasuring = false;
    bool m_bAreaScanActive = false;
    bool m_bLineScanActive = false;
    bool m_bRingScanActive = false;
    bool m_bFeatureScanActive = false;
    // "Send Cloud Data with Features", where the family offers it.
    bool m_bSendCloudWithFeatures = false;
    int m_scanStripeIndex = 0;
    int m_scanRegionIndex = 1;
    bool m_bScanSendsCloud = false;
    double m_scanMinDistance = 0.0;  // metres
    double m_scanMaxDistance = 60.0; // metres
    bool m_bScanSeparateClouds = true;
    bool m_bRegionsSentToDialog = false;
    bool m_bLinesSentToDialog = false;
    bool m_bDeliverDirectly = false;
    bool m_bNoBuffering = false;
};
