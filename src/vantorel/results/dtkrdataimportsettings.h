#pragma once
// "Tracker Data Import Settings": the first lines of the polar data file,
// its column preset and units, the comment characters, the two angle
// conventions, whether to write the Cartesian file, and the names the
// points go to the host under.
#include "vantorel/app/vantoreldialog.h"

class DataFile;

class DTkrDataImportSettings : public VantorelDialog {
    Q_OBJECT
public:
    enum { IDD = 162 };
    enum {
        IDC_FILE_NAME = 1000,
        IDC_PREVIEW = 1001,
        IDC_DISTANCE_UNITS = 1004,
        IDC_ANGLE_UNITS = 1006,
        IDC_COMMENT_CHARACTERS = 1008,
        IDC_FORMAT = 1015,
        IDC_AZIMUTH_CCW = 1038,
        IDC_AZIMUTH_CW = 1039,
        IDC_ZENITH = 1040,
        IDC_ELEVATION = 1041,
        IDC_WRITE_CARTESIAN = 1042,
        IDC_GROUP = 1331,
        IDC_COLLECTION = 1332,
        IDC_FIRST_TARGET = 1333,
        IDC_NAMES_BOX = 1334,
    };
    static constexpr const char* kPersistKey = "vantorel_DTkrDataImportSettings";
    // The file's lines the preview shows before its three "." lines.
    static constexpr int kPreviewLines = 10;

    DTkrDataImportSettings(DataFile* dataFile, const QString& path, QWidget* parent = nullptr);

    // Item data of the selected entries; -1 when the lists stayed empty.
    int presetIndex = -1;
    int distanceUnit = -1;
    int angleUnit = -1;
    QString commentCharacters;
    int azimuthRadio = 0;  // 0 counter-clockwise, 1 clockwise
    int verticalRadio = 0; // 0 zenith, 1 elevation
    bool writeCartesian = false;
    QString collection;
    QString group;
    QString firstTarget;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    // The preview of the file's first lines; false when it has none.
    bool ShowFirstLines();
    void FillCombo(int id, const QStringList& texts, int selected);
    int SelectedData(int id) const;

    DataFile* m_dataFile;
    QString m_path;
};
