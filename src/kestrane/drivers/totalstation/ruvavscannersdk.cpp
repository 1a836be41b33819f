/*
 * Describes one scan, its transformation and its station to the ScanDataSDK converter, runs a
 * single export and reduces the answer to true or false.
 */
#include "kestrane/drivers/totalstation/ruvavscannersdk.h"

#include "vendor/scandata/scandatasdk.h"

#include <QString>
#include <memory>

bool RuvavScannerSDK::ConvertSdbToPts(const char* folder, const char* fileName,
                                      const char* outputPath) {
    const QString file = QString::fromLocal8Bit(fileName);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is cut: "a.b.sdb" gives "a.b", and a name without a dot stays whole.
    const QString scanName = dot < 0 ? file : file.left(dot);

    auto converter = std::make_unique<ScanDataSDK::Converter>();
    auto scan = std::make_shared<ScanDataSDK::ScanC>();
    scan->company = QStringLiteral("Ulvo Works");
    scan->name = scanName;
    scan->fileName = file;
    scan->property = 2;
    converter->AddScan(0, scan);
    auto trafo = std::make_shared<ScanDataSDK::ScanTrafoC>();
    converter->SetTrafo(trafo);
    auto station = std::make_shared<ScanDataSDK::StationInfoC>();
    station->name = QStringLiteral("Ulvo");
    station->number = 13;
    station->secondName = QStringLiteral("Ulvo");
    station->flag = 0;
    converter->SetStationInfo(station);
    converter->SetScanFolder(QString::fromLocal8Bit(folder));
    converter->SetExportOptions(7, 1, 3, 0, 1);
    // A null and an empty path both select the scan's folder; the null test comes first because
    // the second test reads the first character.
    const QString output = outputPath && *outputPath ? QString::fromLocal8Bit(outputPath)
                                                     : QString::fromLocal8Bit(folder);
    const int code = converter->Export(output);
    // The code is already copied out, so the converter can be destroyed before it is compared.
    converter.reset();
    return code == ScanDataSDK::Converter::kOk;
}
