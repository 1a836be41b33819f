#pragma once
// The host's requests driven from the host emulator while the program runs
// on a simulator that logs the driver commands, can be made busy and can
// hold a measurement open until the test lets it go.
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/notificationobject.h"
#include "mainwindowtestkit.h"

#include <QTimer>

namespace apptest {

class RequestSim : public WindowSim {
public:
    RequestSim(TrackerLLCallBack* callback, bool totalStation) : WindowSim(callback, totalStation) {
        ReloadMfcrReflectorsAndProbes(false);
        simStatus->started = true;
        simStatus->onRetro = true;
        simStatus->validDistance = true;
        simStatus->tracking = true;
    }

    bool busy = false;
    bool IsTrackerBusy() override { return busy || SimLowLevel::IsTrackerBusy(); }
    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        return Run(QStringLiteral("MeasureDiscretePt(%1,%2)").arg(rate).arg(count),
                   [&] { return SimLowLevel::MeasureDiscretePt(rate, count, onController); });
    }
    bool Stop(int endState) override {
        return Run(QStringLiteral("Stop(%1)").arg(endState),
                   [&] { return SimLowLevel::Stop(endState); });
    }
    bool MeasureSpatialScan(double spacing, double rate, int samples, int pointLimit,
                            bool pauseAtBeamBreak) override {
        return Run(QStringLiteral("MeasureSpatialScan(%1)").arg(spacing), [&] {
            return SimLowLevel::MeasureSpatialScan(spacing, rate, samples, pointLimit,
                                                   pauseAtBeamBreak);
        });
    }
    bool MeasureTemporalScan(double rate, int samples, int pointLimit,
                             bool pauseAtBeamBreak) override {
        return Run(QStringLiteral("MeasureTemporalScan(%1)").arg(rate), [&] {
            return SimLowLevel::MeasureTemporalScan(rate, samples, pointLimit, pauseAtBeamBreak);
        });
    }
    // The commands without the process's service calls.
    QStringList Names() const {
        QStringList names = CommandNames();
        names.removeAll(QStringLiteral("ServiceActiveProcess"));
        return names;
    }
};

class HostRequestTest : public MainWindowTest {
protected:
    // What one request led to.
    struct Outcome {
        QStringList commands;
        QStringList packets;
        // "ProcessCompleted 2", "MeasurementDone 3" or empty.
        QString completion;
    };

    RequestSim& UseRequestSim() {
        TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
        RequestSim* made = nullptr;
        EXPECT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                made = new RequestSim(callback, false);
                return made;
            },
            wrapper.GetTrackerType()));
        made->commands.clear();
        sim = made;
        return *made;
    }

    // The completion of the request with the number, once it came.
    QString CompletionOf(int number) const {
        for (const QJsonObject& object : host->received) {
            const QString name = object.value(QStringLiteral("class")).toString();
            if ((name == QStringLiteral("VXIPProcessCompleted") ||
                 name == QStringLiteral("VXIPMeasurementDone")) &&
                object.value(QStringLiteral("request")).toInt() == number)
                return name.mid(4) + QLatin1Char(' ') +
                       QString::number(object.value(QStringLiteral("fields"))
                                           .toObject()
                                           .value(QStringLiteral("code"))
                                           .toInt());
        }
        return {};
    }

    int SendRequest(const QString& line) {
        const int number = ++m_number;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString numbered =
            space < 0
                ? QStringLiteral("%1 #%2").arg(line).arg(number)
                : QStringLiteral("%1 #%2%3").arg(line.left(space)).arg(number).arg(line.mid(space));
        QString error;
        EXPECT_TRUE(host->sim->Send(numbered, &error)) << error.toStdString();
        return number;
    }

    // Sends the request and waits for its completion or, for one that
    // sends none, for the commands it is expected to give and then for the
    // answer to a request sent after it.
    Outcome Request(const QString& line, bool completes, qsizetype commands = 0) {
        sim->commands.clear();
        const qsizetype from = host->received.size();
        const int number = SendRequest(line);
        if (completes) {
            EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }))
                << line.toStdString();
        } else {
            EXPECT_TRUE(PumpUntil([&] { return sim->Names().size() >= commands; }))
                << line.toStdString();
            const qsizetype answers = host->Sent(QStringLiteral("VXIRCAttributesTracker")).size();
            QString error;
            EXPECT_TRUE(host->sim->Send(QStringLiteral("VXIPAttributesRequest"), &error));
            EXPECT_TRUE(PumpUntil([&] {
                return host->Sent(QStringLiteral("VXIRCAttributesTracker")).size() > answers;
            }));
        }
        Outcome outcome;
        outcome.commands = sim->Names();
        outcome.completion = CompletionOf(number);
        static const QStringList kShown = {QStringLiteral("VXIPAutoMeasFailed"),
                                           QStringLiteral("VXIPInstReportItem"),
                                           QStringLiteral("VXIPMeasurementInitiated"),
                                           QStringLiteral("VXIPMeasurement"),
                                           QStringLiteral("VXIPServoView"),
                                           QStringLiteral("VXIPUpdate"),
                                           QStringLiteral("VXIRCMeasureStoppedAndUpdateBeamState")};
        for (qsizetype i = from; i < host->received.size(); ++i) {
            const QString name = host->received[i].value(QStringLiteral("class")).toString();
            if (kShown.contains(name))
                outcome.packets << name;
        }
        return outcome;
    }

    // The last report's lines.
    QStringList LastReport() const {
        const QList<QJsonObject> reports = host->Sent(QStringLiteral("VXIPInstReportItem"));
        QStringList lines;
        if (reports.isEmpty())
            return lines;
        for (const QJsonValue& line : reports.last().value(QStringLiteral("lines")).toArray())
            lines << line.toString();
        return lines;
    }

    // Runs once the process of a measurement shows its dialog; it stays
    // armed until it ran.
    void OnProcessDialog(const std::function<void(DProg&)>& action) {
        m_watch = std::make_unique<QTimer>();
        m_watch->setInterval(1);
        QObject::connect(m_watch.get(), &QTimer::timeout, [this, action] {
            NotificationObject* process =
                Box().GetTrackerWrapper()->GetProcessManager()->GetProcess();
            if (!process || !process->GetDialog())
                return;
            m_watch->stop();
            action(*process->GetDialog());
        });
        m_watch->start();
    }

    // Once a spatial or temporal scan runs, the host sends the line; the
    // scan's own loop runs the timer.
    void SendWhileScanning(const QString& line) {
        m_sender = std::make_unique<QTimer>();
        m_sender->setInterval(1);
        QObject::connect(m_sender.get(), &QTimer::timeout, [this, line] {
            if (!sim || (!sim->CommandNames().contains(QStringLiteral("MeasureTemporalScan")) &&
                         !sim->CommandNames().contains(QStringLiteral("MeasureSpatialScan"))))
                return;
            m_sender->stop();
            QString error;
            EXPECT_TRUE(host->sim->Send(line, &error)) << error.toStdString();
        });
        m_sender->start();
    }

    RequestSim* sim = nullptr;

private:
    std::unique_ptr<QTimer> m_sender;
    int m_number = 100;
    std::unique_ptr<QTimer> m_watch;
};

} // namespace apptest
