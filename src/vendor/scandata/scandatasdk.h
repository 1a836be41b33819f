#pragma once
// Stand-in for the maker's scan-data kit, which turns a total station's scan
// file into a PTS point file. The station's own scan format is not known
// here: the stand-in exports a scan file that is already in PTS form and
// refuses any other content.
#include <QString>
#include <memory>

namespace ScanDataSDK {

struct ScanC {
    QString company;
    QString name;     // the scan's name: the PTS file is named after it
    QString fileName; // the scan file in the scan folder
    int property = 0;
};

struct ScanTrafoC {
    double translation[3] = {0.0, 0.0, 0.0};
    bool rotated = false;
    double scale[3] = {1.0, 1.0, 1.0};
};

struct StationInfoC {
    QString name;
    int number = 0;
    QString secondName;
    int flag = 0;
};

// The conversion of the scans of one folder.
class Converter {
public:
    static constexpr int kOk = 0;
    static constexpr int kNoScan = 1;
    static constexpr int kUnreadable = 2;
    static constexpr int kNotConvertible = 3;
    static constexpr int kNotWritten = 4;

    void AddScan(int index, std::shared_ptr<ScanC> scan);
    void SetTrafo(std::shared_ptr<ScanTrafoC> trafo) { m_trafo = std::move(trafo); }
    void SetStationInfo(std::shared_ptr<StationInfoC> station) { m_station = std::move(station); }
    void SetScanFolder(const QString& folder) { m_folder = folder; }
    void SetExportOptions(int a, int b, int c, int d, int e);
    // Writes "<scan name>.pts" into the folder from scan 0's file; 0 on
    // success, one of the codes above otherwise.
    int Export(const QString& outputFolder);

private:
    std::shared_ptr<ScanC> m_scan;
    std::shared_ptr<ScanTrafoC> m_trafo;
    std::shared_ptr<StationInfoC> m_station;
    QString m_folder;
    int m_options[5] = {0, 0, 0, 0, 0};
};

} // namespace ScanDataSDK
