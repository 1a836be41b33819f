#pragma once
// Reads the PTS point files of the station's scans into a cloud for the
// host.
#include <QString>

class VXIPScanStripeCloudE57;

class RuvavPointProcessor {
public:
    // The characters that make a line a comment.
    QString commentCharacters = QStringLiteral("/*'&");

    // The points turned by -90 degrees about z, grey from their intensity.
    // True when the file holds points and as many as its header says.
    bool ReadPtsFile(const QString& path, VXIPScanStripeCloudE57& cloud);
};
