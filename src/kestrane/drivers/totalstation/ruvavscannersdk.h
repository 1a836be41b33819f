#pragma once
// The scan-data kit's conversion of a station's scan file into a PTS point
// file named after the scan in the same folder.
class RuvavScannerSDK {
public:
    // True when the kit's export answered 0. Without an output path the
    // PTS file goes into the scan's folder.
    static bool ConvertSdbToPts(const char* folder, const char* fileName,
                                const char* outputPath = nullptr);
};
