#pragma once
// What the check dialogs' tests share: the simulator on a started facade,
// without noise, logging the commands the checks give and failing a
// measurement on demand; a processor that keeps the reports it is handed.
#include "framework/ui/messagebox.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "support/kestrane/commandloggingsim.h"
#include "support/kestrane/unitsguard.h"

#include <QList>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

class CheckDialogSim : public CommandLoggingSim {
public:
    explicit CheckDialogSim(TrackerLLCallBack* callback) : CommandLoggingSim(callback, false) {}

    bool Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth) override {
        return Run(
            QStringLiteral("Jog(%1,%2,%3,%4)").arg(delta.x).arg(delta.y).arg(delta.z).arg(relative),
            [&] { return SimLowLevel::Jog(delta, relative, second, report, fourth); });
    }
    bool SetDistanceMode_Faro(int mode) override {
        modes.append(mode);
        return SimLowLevel::SetDistanceMode_Faro(mode);
    }
    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        if (failMeasurements > 0) {
            --failMeasurements;
            return false;
        }
        if (!exactPoints.isEmpty()) {
            const Vector exact = exactPoints.takeFirst();
            dataReady.Clear();
            for (int i = 0; i < count; ++i) {
                dataReady.AddPt(exact, 0.0);
                OnDataReady();
            }
            return true;
        }
        if (!distances.isEmpty())
            currentPosition.x = distances.takeFirst();
        return SimLowLevel::MeasureDiscretePt(rate, count, onController);
    }

    // Every distance mode set, in order.
    QList<int> modes;
    // The next measurements that fail.
    int failMeasurements = 0;
    // The distances (metres) the next measurements find, in order.
    QList<double> distances;
    // Observations (distance in metres, angles) the next measurements
    // find exactly, without the simulator's noise, each in all its points.
    QList<Vector> exactPoints;
};

// The simulator keeps a noise of some parts per million on every distance:
// report lines match when their texts are equal and each number lies within
// tolerance of the one expected.
inline bool SameFigures(const QStringList& actual, const QStringList& expected, double tolerance) {
    if (actual.size() != expected.size())
        return false;
    static const QRegularExpression number(QStringLiteral("-?\\d+\\.\\d+"));
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QString actualText = actual[i];
        QString expectedText = expected[i];
        QList<double> actualNumbers;
        QList<double> expectedNumbers;
        for (const auto& m : number.globalMatch(actual[i]))
            actualNumbers << m.captured().toDouble();
        for (const auto& m : number.globalMatch(expected[i]))
            expectedNumbers << m.captured().toDouble();
        actualText.replace(number, QStringLiteral("#"));
        expectedText.replace(number, QStringLiteral("#"));
        if (actualText.simplified() != expectedText.simplified() ||
            actualNumbers.size() != expectedNumbers.size())
            return false;
        for (qsizetype n = 0; n < actualNumbers.size(); ++n)
            if (std::fabs(actualNumbers[n] - expectedNumbers[n]) > tolerance)
                return false;
    }
    return true;
}

class ReportKeeper : public UBProcessor {
public:
    ReportKeeper() : UBProcessor(true, false, 0.0) {}
    void OnReportDataAvailable(const QStringList& lines) override { reports.append(lines); }
    void OnOpsDataAvailable(const QStringList& lines) override { ops.append(lines); }

    QList<QStringList> reports;
    QList<QStringList> ops;
};

class CheckDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.SetTrackerType(5);
        ASSERT_TRUE(box.GetTrackerWrapper()->ReplaceDriver(
            [this](TrackerLLCallBack* callback) {
                sim = new CheckDialogSim(callback);
                return sim;
            },
            trackerType));
        sim->settings.updateRateWhenNotMeasuring = 10.0;
        ASSERT_TRUE(box.StartTracker());
        sim->hAngleNoise = 0.0;
        sim->vAngleNoise = 0.0;
        sim->distanceNoise = 0.0;
        sim->simStatus->validDistance = true;
        sim->simStatus->tracking = true;
        sim->simStatus->onRetro = true;
        sim->commands.clear();
    }
    TrackerWrapper* Wrapper() { return box.GetTrackerWrapper(); }
    QStringList BoxTexts() const {
        QStringList texts;
        for (const MessageBoxRecord& shown : boxes.Boxes())
            texts << shown.text;
        return texts;
    }

    // The wrapper's tracker type, under the simulator.
    int trackerType = 5;
    UnitsGuard units;
    MessageBoxScript boxes;
    TkrUserBox box;
    CheckDialogSim* sim = nullptr;
    ReportKeeper processor;
};
