#pragma once
// The simulator as the wrapper's and the processes' tests drive it: it logs
// each command given to it (not the calls it makes to itself), runs a test
// step as a command starts, and can refuse commands by name.
#include "kestrane/base/reflector.h"
#include "kestrane/drivers/simulator/simlowlevel.h"

#include <QSet>
#include <QStringList>
#include <functional>

class CommandLoggingSim : public SimLowLevel {
public:
    CommandLoggingSim(TrackerLLCallBack* callback, bool totalStation)
        : SimLowLevel(callback, totalStation) {}

    // "Name(arguments)" for each command, in order.
    QStringList commands;
    // Runs as a command starts, before the simulator acts.
    std::function<void(const QString& name)> onCommand;
    // Commands, by name, that fail without reaching the simulator.
    QSet<QString> refused;

    QStringList CommandNames() const {
        QStringList names;
        for (const QString& command : commands)
            names << command.section(QLatin1Char('('), 0, 0);
        return names;
    }

    bool StartTracker() override {
        return Run(QStringLiteral("StartTracker()"), [&] { return SimLowLevel::StartTracker(); });
    }
    bool Home(const Reflector& reflector, double value) override {
        return Run(QStringLiteral("Home(%1,%2)").arg(reflector.name).arg(value),
                   [&] { return SimLowLevel::Home(reflector, value); });
    }
    bool ServiceActiveProcess() override {
        return Run(QStringLiteral("ServiceActiveProcess()"),
                   [&] { return SimLowLevel::ServiceActiveProcess(); });
    }
    bool PointAt(const Vector& xyz, bool option) override {
        return Run(QStringLiteral("PointAt(%1,%2)").arg(Text(xyz)).arg(option),
                   [&] { return SimLowLevel::PointAt(xyz, option); });
    }
    bool ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut, bool wait) override {
        return Run(QStringLiteral("ADMGoToSearchLock(%1,%2,%3,%4)")
                       .arg(Text(xyz))
                       .arg(radius)
                       .arg(timeOut)
                       .arg(wait),
                   [&] { return SimLowLevel::ADMGoToSearchLock(xyz, radius, timeOut, wait); });
    }
    bool ADMSearchLock(double radius, double seedDistance, int timeOut) override {
        return Run(
            QStringLiteral("ADMSearchLock(%1,%2,%3)").arg(radius).arg(seedDistance).arg(timeOut),
            [&] { return SimLowLevel::ADMSearchLock(radius, seedDistance, timeOut); });
    }
    bool IFMGoToLock(const Vector& xyz) override {
        return Run(QStringLiteral("IFMGoToLock(%1)").arg(Text(xyz)),
                   [&] { return SimLowLevel::IFMGoToLock(xyz); });
    }
    bool IFMGoToWaitLock(const Vector& xyz) override {
        return Run(QStringLiteral("IFMGoToWaitLock(%1)").arg(Text(xyz)),
                   [&] { return SimLowLevel::IFMGoToWaitLock(xyz); });
    }
    bool ChangeFace() override {
        return Run(QStringLiteral("ChangeFace()"), [&] { return SimLowLevel::ChangeFace(); });
    }
    bool MeasureLevel(Transform& frame, QString& prompt, QStringList& report) override {
        return Run(QStringLiteral("MeasureLevel()"),
                   [&] { return SimLowLevel::MeasureLevel(frame, prompt, report); });
    }

protected:
    static QString Text(const Vector& v) {
        return QStringLiteral("%1 %2 %3").arg(v.x).arg(v.y).arg(v.z);
    }
    // Logs the command and runs the simulator's own; calls the simulator
    // makes to itself meanwhile are not logged.
    bool Run(const QString& command, const std::function<bool()>& simulate) {
        if (m_depth > 0)
            return simulate();
        commands << command;
        const QString name = command.section(QLatin1Char('('), 0, 0);
        if (onCommand)
            onCommand(name);
        if (refused.contains(name))
            return false;
        ++m_depth;
        const bool ok = simulate();
        --m_depth;
        return ok;
    }
    // True inside a logged command.
    bool InCommand() const { return m_depth > 0; }

private:
    int m_depth = 0;
};
