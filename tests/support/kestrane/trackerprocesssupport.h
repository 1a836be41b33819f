#pragma once
// What the tests of the tracker's own processes (start-up, home, remote,
// drive, face change, level) share: a simulator that logs the commands a
// process gives it and can refuse one or run a test step as it starts, and a
// fixture that runs a prototype as the tracker wrapper does: the manager's
// start overload, the progress dialog, the end state, and clearing.
#include "support/kestrane/processtestsupport.h"

#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/dialogs/colortext.h"
#include "support/kestrane/commandloggingsim.h"
#include "support/kestrane/unitsguard.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <utility>

// The simulator, logging each command a process gives it and every end
// state handed to it.
class ScriptedSim : public CommandLoggingSim {
public:
    ScriptedSim(TrackerLLCallBack* callback, QList<int>* stops, bool totalStation)
        : CommandLoggingSim(callback, totalStation), m_stops(stops) {}

    // How many samples a discrete point delivers at most; -1 all it was asked for.
    int sampleLimit = -1;
    // Runs after each sample of a discrete point has been delivered.
    std::function<void()> afterSample;
    // The stability answer; unset, the simulator's.
    std::function<bool()> stable;

    void ResetMeasurementState() override {
        if (!InCommand())
            commands << QStringLiteral("ResetMeasurementState()");
        SimLowLevel::ResetMeasurementState();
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
    bool Stop(int endState) override {
        m_stops->append(endState);
        return SimLowLevel::Stop(endState);
    }

private:
    QList<int>* m_stops;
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
