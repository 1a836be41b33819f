#pragma once
// What the tests of the tracker's own processes (start-up, home, remote,
// drive, face change, level) share: a simulator that logs the commands a
// process gives it and can refuse one or run a test step as it starts, and a
// fixture that runs a prototype as the tracker wrapper does: the manager's
// start overload, the progress dialog, the end state, and clearing.
#include "processtestsupport.h"

#include "kestrane/checks/colortext.h"
#include "kestrane/core/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkrprocessendstate.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/units.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <utility>

// The simulator, logging each command a process gives it (not the calls the
// simulator makes to itself) and every end state handed to it.
class ScriptedSim : public SimLowLevel {
public:
    ScriptedSim(TrackerLLCallBack* callback, QList<int>* stops, bool totalStation)
        : SimLowLevel(callback, totalStation), m_stops(stops) {}

    // "Name(arguments)" for each command, in order.
    QStringList commands;
    // Commands, by name, that fail without reaching the simulator.
    QSet<QString> refused;
    // Runs as a command starts, before the simulator acts.
    std::function<void(const QString& name)> onCommand;
    // How many samples a discrete point delivers at most; -1 all it was asked for.
    int sampleLimit = -1;
    // Runs after each sample of a discrete point has been delivered.
    std::function<void()> afterSample;
    // The stability answer; unset, the simulator's.
    std::function<bool()> stable;

    QStringList CommandNames() const {
        QStringList names;
        for (const QString& command : commands)
            names << command.section(QLatin1Char('('), 0, 0);
        return names;
    }

    void ResetMeasurementState() override {
        if (m_depth == 0)
            commands << QStringLiteral("ResetMeasurementState()");
        SimLowLevel::ResetMeasurementState();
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
    bool PointAt(const Vector& xyz, bool cameraView) override {
        return Run(QStringLiteral("PointAt(%1,%2)").arg(Text(xyz)).arg(cameraView),
                   [&] { return SimLowLevel::PointAt(xyz, cameraView); });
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
    // One sample at a time, so that a limit can hold the point incomplete.
    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        return Run(
            QStringLiteral("MeasureDiscretePt(%1,%2,%3)").arg(rate).arg(count).arg(onController),
            [&] {
                const int samples = sampleLimit < 0 ? count : std::min(count, sampleLimit);
                for (int i = 0; i < samples && !stopFlag; ++i) {
                    if (!SimLowLevel::MeasureDiscretePt(rate, 1, onController))
                        return false;
                    if (afterSample)
                        afterSample();
                }
                return true;
            });
    }
    bool IsPositionStable(double& seconds, double& tolerance) override {
        return Run(QStringLiteral("IsPositionStable(%1,%2)").arg(seconds).arg(tolerance), [&] {
            return stable ? stable() : SimLowLevel::IsPositionStable(seconds, tolerance);
        });
    }
    bool MeasureLevel(Transform& frame, QString& prompt, QStringList& report) override {
        return Run(QStringLiteral("MeasureLevel()"),
                   [&] { return SimLowLevel::MeasureLevel(frame, prompt, report); });
    }
    bool Stop(int endState) override {
        m_stops->append(endState);
        return SimLowLevel::Stop(endState);
    }

private:
    static QString Text(const Vector& v) {
        return QStringLiteral("%1 %2 %3").arg(v.x).arg(v.y).arg(v.z);
    }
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

    QList<int>* m_stops;
    int m_depth = 0;
};

// What the progress dialog showed at one moment.
struct DialogTexts {
    QString caption;
    QString prompt;
    QString status;
    QString buffer;
    QString colourStatus;
    bool doneShown = false;
};

inline DialogTexts TextsOf(const DProg& dialog) {
    DialogTexts texts;
    texts.caption = dialog.GetWindowText();
    texts.prompt = dialog.GetDlgItemText(DProg::IDC_PROMPT);
    texts.status = dialog.GetDlgItemText(DProg::IDC_STATUS);
    texts.buffer = dialog.GetDlgItemText(DProg::IDC_BUFFER_TEXT);
    texts.colourStatus = dialog.GetColorText()->GetText();
    texts.doneShown = dialog.GetDlgItem(IDOK)->isVisibleTo(&dialog);
    return texts;
}

// How one run ended.
struct Outcome {
    int result = -1; // the dialog's: IDOK or IDCANCEL
    int code = -1;   // the end state the wrapper read back
    DialogTexts last;
};

// A result processor that refuses every point it is asked to take.
class RefusingProcessor : public UBProcessor {
public:
    RefusingProcessor() : UBProcessor(true, false, 0.0) {}
    bool ProcessDiscretePt(double, Vector&, Vector&, double&, Vector&, int&, bool, double, bool,
                           bool, bool, const QString&) override {
        ClearTkrDataSet();
        ++refusals;
        return false;
    }
    int refusals = 0;
};

// Keeps the process-wide display units of a test from leaking into others.
class UnitsGuard {
public:
    UnitsGuard()
        : m_dist(Units::distunit), m_ang(Units::angunit), m_temp(Units::tempunit),
          m_press(Units::pressunit) {}
    ~UnitsGuard() {
        Units::distunit = m_dist;
        Units::angunit = m_ang;
        Units::tempunit = m_temp;
        Units::pressunit = m_press;
    }

private:
    int m_dist, m_ang, m_temp, m_press;
};

class TrackerProcessTest : public ProcessFixture {
protected:
    void SetUp() override {
        ProcessFixture::SetUp();
        UseSim(1);
    }

    // A fresh simulator as the wrapper's driver under the tracker type;
    // started, unless asked otherwise, with the nest as its active reflector.
    ScriptedSim& UseSim(int type, bool started = true, bool totalStation = false) {
        wrapper.ReplaceDriver(
            [this, totalStation](TrackerLLCallBack* callback) {
                return new ScriptedSim(callback, &stops, totalStation);
            },
            type);
        sim = static_cast<ScriptedSim*>(wrapper.GetDriver());
        sim->onCommand = [this](const QString& name) {
            if (NotificationObject* process = held()) {
                if (DProg* dialog = process->GetDialog(); dialog && !seen.contains(name))
                    seen.insert(name, TextsOf(*dialog));
            }
            if (onCommand)
                onCommand(name);
        };
        if (started) {
            sim->simStatus->started = true;
            sim->ReloadMfcrReflectorsAndProbes(false);
        }
        return *sim;
    }

    Reflector LibraryReflector(const QString& name) const {
        Reflector reflector;
        EXPECT_TRUE(sim->GetReflector(name, reflector)) << name.toStdString();
        return reflector;
    }

    // The operator's click on a button of the running process's dialog, as
    // soon as the process pumps messages.
    void ClickSoon(int button) {
        QTimer::singleShot(0, &timers, [this, button] {
            if (NotificationObject* process = held(); process && process->GetDialog())
                process->GetDialog()->ClickButton(button);
        });
    }

    // Runs the prototype as the wrapper does; the start overload takes args.
    template <typename... Args> Outcome Run(NotificationObject& prototype, Args&&... args) {
        Outcome outcome;
        seen.clear();
        EXPECT_TRUE(manager()->StartProcess(&wrapper, prototype, std::forward<Args>(args)...));
        if (!held())
            return outcome;
        if (beforeDialog)
            beforeDialog(*held());
        DProg dialog(&wrapper, manager());
        outcome.result = RunDialog(dialog);
        outcome.last = TextsOf(dialog);
        if (afterDialog)
            afterDialog(*held());
        TkrProcessEndState state;
        state.ProcessEndCode = -1;
        EXPECT_TRUE(manager()->GetEndState(state));
        outcome.code = state.ProcessEndCode;
        manager()->ClearProcess();
        return outcome;
    }

    // Context of the test's timers: none outlives the test.
    QObject timers;
    ScriptedSim* sim = nullptr;
    // The dialog as each driver command, by name, first started.
    QHash<QString, DialogTexts> seen;
    std::function<void(const QString& name)> onCommand;
    std::function<void(NotificationObject&)> beforeDialog;
    std::function<void(NotificationObject&)> afterDialog;
};
