#pragma once
// The dialog in which the operator confirms the calibration database and
// the tracker program before the controller is booted.
#include "framework/ui/dialog.h"

#include <QString>

class DRuvavTPStart : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 1207;
    static constexpr int IDC_MDB_PATH = 1002;
    static constexpr int IDC_MDB_BROWSE = 1003;
    static constexpr int IDC_START = 1004;
    static constexpr int IDC_PGM_PATH = 1012;
    static constexpr int IDC_PGM_BROWSE = 1013;

    explicit DRuvavTPStart(QWidget* parent = nullptr);

    QString mdbPath;
    QString pgmPath;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    // The open-file dialog for one of the paths.
    void Browse(QString& path, const char* pattern, const char* filter, const char* title);
};
