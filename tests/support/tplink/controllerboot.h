#pragma once
// What booting a TP-Link controller through the start tool takes: the
// tracker program file, the current calibration in the tracker's database,
// the controller acknowledging each calibration page, and the operator
// confirming both files in the start dialog.
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/drivers/tplink/druvavtpstart.h"
#include "support/tplink/faketpcontroller.h"
#include "support/tplink/trackerdatabase.h"

#include <QFile>
#include <QTemporaryDir>

// Bytes 1 to 251 over and over: neighbouring blocks differ and no byte is 0.
inline QByteArray TrackerProgram(int size) {
    QByteArray program(size, '\0');
    for (int i = 0; i < size; ++i)
        program[i] = char(1 + i % 251);
    return program;
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// The current calibration of the tracker with this number.
inline QVector<QVariant> CalibrationRowFor(qint32 tracker) {
    QVector<QVariant> row = NumberedRow(kCalibrationColumns, 100);
    row[0] = tracker;
    row[1] = true;
    return row;
}

// The controller acknowledges each calibration page the start tool sends and
// the reset the driver sends on its own session.
inline void ScriptBootReplies(FakeTPController& controller) {
    controller.Script("C_CALIB", FakeTPController::Reply::Answer("C_CALIB/"));
    controller.Script("C_RESET", FakeTPController::Reply::Answer("C_RESET/"));
}

// A program of 300 bytes (two blocks) in the folder and the calibration of
// tracker 101 in the database; while it lives, the operator confirms both
// whenever the start dialog shows.
class ControllerBoot {
public:
    ControllerBoot(const QTemporaryDir& dir, TrackerDatabase& database)
        : program(TrackerProgram(300)), pgmPath(WriteFile(dir, "LT.pgm", program)),
          mdbPath(database.Path()), m_startDialog(DRuvavTPStart::IDD, [this](Dialog& dialog) {
              dialog.SetDlgItemText(DRuvavTPStart::IDC_MDB_PATH, mdbPath);
              dialog.SetDlgItemText(DRuvavTPStart::IDC_PGM_PATH, pgmPath);
              dialog.ClickButton(DRuvavTPStart::IDC_START);
          }) {
        database.Insert("CalibrationTable", CalibrationRowFor(101));
    }

    // How often the start dialog asked.
    int Runs() const { return m_startDialog.Runs(); }

    const QByteArray program;
    const QString pgmPath;
    const QString mdbPath;

private:
    DialogScript m_startDialog;
};
