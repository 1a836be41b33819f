#pragma once
// What the tests of the point modes share: the wrapper over the path
// simulator (locked on, the stability reference where the reflector rests),
// a run of a prototype as the wrapper does it, and a record of the progress
// dialog's texts at each driver command.
#include "support/kestrane/pathsim.h"
#include "support/kestrane/processtestsupport.h"

#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/drmsmonitor.h"
#include "kestrane/dialogs/textbox.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "kestrane/process/dprog.h"

#include <QApplication>
#include <QStringList>
#include <utility>

// What the progress dialog showed as one driver command started.
struct CommandTexts {
    QString command;
    QString prompt;
    QString status;
    QString buffer;
    QString monitorLabel;
};

// The label line of the open RMS monitor; empty when none is open.
inline QString RMSMonitorLabel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* monitor = qobject_cast<DRMSMonitor*>(widget);
        if (!monitor || !monitor->GetWatch() || monitor->GetWatch()->boxes.GetSize() == 0)
            continue;
        return monitor->GetWatch()->boxes.GetAt(0)->lines.value(1);
    }
    return QString();
}

// The simulator as it is, logging its measurements and stability tests too.
class PlainSim : public CommandLoggingSim {
public:
    explicit PlainSim(TrackerLLCallBack* callback) : CommandLoggingSim(callback, false) {}

    void Lock() {
        ReloadMfcrReflectorsAndProbes(false);
        simStatus->started = true;
        simStatus->onRetro = true;
        simStatus->validDistance = true;
        simStatus->tracking = true;
    }
    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        return Run(
            QStringLiteral("MeasureDiscretePt(%1,%2,%3)").arg(rate).arg(count).arg(onController),
            [&] { return SimLowLevel::MeasureDiscretePt(rate, count, onController); });
    }
    bool IsPositionStable(double& seconds, double& tolerance) override {
        return Run(QStringLiteral("IsPositionStable(%1,%2)").arg(seconds).arg(tolerance),
                   [&] { return SimLowLevel::IsPositionStable(seconds, tolerance); });
    }
};

class PointModeTest : public ProcessFixture {
protected:
    void SetUp() override {
        ProcessFixture::SetUp();
        UsePathSim(5);
    }

    // The path simulator, or a test's own kind of it.
    template <class Sim = PathSim> Sim& UsePathSim(int type) {
        wrapper.ReplaceDriver([](TrackerLLCallBack* callback) { return new Sim(callback); }, type);
        auto* own = static_cast<Sim*>(wrapper.GetDriver());
        sim = own;
        sim->Lock();
        sim->SetPath(Vector(1.0, 0.0, 0.0), {});
        // The stability reference is the drivers' shared one: it starts where
        // this test's reflector rests.
        double seconds = 0.0;
        double metres = 1e-6;
        sim->IsPositionStable(seconds, metres);
        sim->commands.clear();
        sim->onCommand = [this](const QString& name) {
            CommandTexts texts;
            texts.command = name;
            if (NotificationObject* process = held(); process && process->GetDialog()) {
                DProg* dialog = process->GetDialog();
                texts.prompt = dialog->GetDlgItemText(DProg::IDC_PROMPT);
                texts.status = dialog->GetDlgItemText(DProg::IDC_STATUS);
                texts.buffer = dialog->GetDlgItemText(DProg::IDC_BUFFER_TEXT);
            }
            texts.monitorLabel = RMSMonitorLabel();
            seen.append(texts);
            if (onCommand)
                onCommand(name);
        };
        return *own;
    }

    PlainSim& UsePlainSim() {
        wrapper.ReplaceDriver([](TrackerLLCallBack* callback) { return new PlainSim(callback); },
                              5);
        auto* plain = static_cast<PlainSim*>(wrapper.GetDriver());
        plain->Lock();
        return *plain;
    }

    // The RMS monitor's labels as each command of this name started.
    QStringList LabelsAt(const QString& command) const {
        QStringList labels;
        for (const CommandTexts& texts : seen) {
            if (texts.command == command)
                labels << texts.monitorLabel;
        }
        return labels;
    }

    // The prompts as each command of this name started.
    QStringList PromptsAt(const QString& command) const {
        QStringList prompts;
        for (const CommandTexts& texts : seen) {
            if (texts.command == command)
                prompts << texts.prompt;
        }
        return prompts;
    }

    // Runs the prototype as the wrapper does; the end state it read back.
    template <typename... Args> int Run(NotificationObject& prototype, Args&&... args) {
        seen.clear();
        EXPECT_TRUE(manager()->StartProcess(&wrapper, prototype, std::forward<Args>(args)...));
        if (!held())
            return -1;
        if (beforeDialog)
            beforeDialog(*held());
        DProg dialog(&wrapper, manager());
        dialogResult = RunDialog(dialog);
        lastStatus = dialog.GetDlgItemText(DProg::IDC_STATUS);
        TkrProcessEndState state;
        state.ProcessEndCode = -1;
        EXPECT_TRUE(manager()->GetEndState(state));
        manager()->ClearProcess();
        return state.ProcessEndCode;
    }

    PathSim* sim = nullptr;
    QList<CommandTexts> seen;
    int dialogResult = -1;
    // The dialog's status text as the run ended.
    QString lastStatus;
    std::function<void(const QString& name)> onCommand;
    std::function<void(NotificationObject&)> beforeDialog;
    // Context of the test's timers: none outlives the test.
    QObject timers;
};
