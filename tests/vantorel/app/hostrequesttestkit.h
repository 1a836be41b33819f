#pragma once
// The host's requests driven from the host emulator while the program runs
// on a simulator that logs the driver commands, can be made busy and can
// hold a measurement open until the test lets it go.
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/notificationobject.h"
#include "mainwindowtestkit.h"
#include "vantorel/app/signoncodes.h"

#include <QTimer>

namespace apptest {

// The first host code served whose tracker type, no total station, has
// traits that pass the test; -1 when none has.
inline int HostCodeWhere(const std::function<bool(const TrackerTypeTraits&)>& test) {
    for (int code = 0; code < 1000; ++code) {
        const SignOnDecision decision = DecodeSignOnCode(code);
        if (decision.refusal == SignOnRefusal::None && IsTrackerType(decision.trackerType) &&
            !TrackerTraits(decision.trackerType).totalStation &&
            test(TrackerTraits(decision.trackerType)))
            return code;
    }
    return -1;
}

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
    // When set, a discrete point's samples lie these distances (metres)
    // beyond the position, one sample each, without noise.
    QList<double> sampleDistances;
    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        return Run(QStringLiteral("MeasureDiscretePt(%1,%2)").arg(rate).arg(count), [&] {
            if (sampleDistances.isEmpty())
                return SimLowLevel::MeasureDiscretePt(rate, count, onController);
            dataReady.Clear();
            for (const double distance : std::as_const(sampleDistances)) {
                Vector dhv = currentPosition;
                dhv.x += distance;
                dataReady.AddPt(dhv, 0.0);
                OnDataReady();
            }
            return true;
        });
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

// The 16 numbers of a transform, row by row, as the host emulator reads them.
inline QString TransformText(const Transform& transform) {
    QStringList numbers;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            numbers << QString::number(transform.GetElement(row, column), 'g', 17);
    return QLatin1Char('[') + numbers.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The request simulator that also logs the calls of the host's text
// commands and state requests, and answers the queries the plain simulator
// has no answer for from fields a test sets.
class StateSim : public RequestSim {
public:
    StateSim(TrackerLLCallBack* callback, bool totalStation) : RequestSim(callback, totalStation) {}

    bool robotProgramActive = false;
    // The face query: answered only with multiFace.
    bool multiFace = false;
    long faces = 0;
    long lockedFace = 0;
    QString faceText;
    int channel = 11;
    double partTemperature = 20.0;

    bool ToggleMotors(unsigned char on) override {
        return Run(QStringLiteral("ToggleMotors(%1)").arg(on),
                   [&] { return SimLowLevel::ToggleMotors(on); });
    }
    bool Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth) override {
        return Run(QStringLiteral("Jog(%1)").arg(Text(delta)),
                   [&] { return SimLowLevel::Jog(delta, relative, second, report, fourth); });
    }
    bool TrackerSleep(const QDateTime& until) override {
        return Run(QStringLiteral("TrackerSleep(%1)").arg(until.toString(Qt::ISODate)),
                   [] { return true; });
    }
    bool IsRobotProgActive() override {
        return Run(QStringLiteral("IsRobotProgActive()"), [&] { return robotProgramActive; });
    }
    bool SelectTkrCompensation(const QString& name) override {
        return Run(QStringLiteral("SelectTkrCompensation(%1)").arg(name), [] { return true; });
    }
    bool GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& count, long& locked,
                                                    QString& text) override {
        return Run(QStringLiteral("GetTMACMultiFaceNumFacesAndLockedFaceIndex()"), [&] {
            count = faces;
            locked = lockedFace;
            text = faceText;
            return multiFace;
        });
    }
    bool GetWRTLStatusAndChannel(bool& status, int& current) override {
        return Run(QStringLiteral("GetWRTLStatusAndChannel()"), [&] {
            status = true;
            current = channel;
            return true;
        });
    }
    bool SetWRTLChannel(int value) override {
        return Run(QStringLiteral("SetWRTLChannel(%1)").arg(value), [&] {
            channel = value;
            return true;
        });
    }
    bool GetExtraScanData(QString name, double& seconds) override {
        return Run(QStringLiteral("GetExtraScanData(%1)").arg(name), [&] {
            seconds = 12.5;
            return true;
        });
    }
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& messages) override {
        return Run(
            QStringLiteral("SetWeather(%1,%2,%3)").arg(temperature).arg(pressure).arg(humidity),
            [&] { return SimLowLevel::SetWeather(temperature, pressure, humidity, messages); });
    }
    // The weather source reads these (Celsius, mmHg, percent) unless
    // weatherReadable is cleared.
    bool weatherReadable = true;
    double airTemperature = 20.0;
    double airPressure = 760.0;
    double airHumidity = 40.0;
    bool ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                 QString& source) override {
        if (!weatherReadable)
            return false;
        temperature = airTemperature;
        pressure = airPressure;
        humidity = airHumidity;
        source = QStringLiteral("Test Weather");
        return true;
    }
    bool ReadPartTemperature(double& value) override {
        return Run(QStringLiteral("ReadPartTemperature()"), [&] {
            value = partTemperature;
            return true;
        });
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

    // The simulator of the class (RequestSim or one derived from it) takes
    // the driver's place.
    template <typename Sim = RequestSim> Sim& UseRequestSim() {
        TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
        Sim* made = nullptr;
        EXPECT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                made = new Sim(callback, false);
                return made;
            },
            wrapper.GetTrackerType()));
        made->commands.clear();
        // The idle position reports go out on a real-time timer and would fall into a slow
        // request's window: a request's packets are its own. A test of those reports turns
        // them on again.
        wrapper.SetUpdateVXWhenNotMeasuring(false);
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

    // Waits until the host holds everything the program sent so far: the
    // answer to an attributes request comes after it on the link.
    void CatchUpWithProgram() {
        const qsizetype answers = host->Sent(QStringLiteral("VXIRCAttributesTracker")).size();
        QString error;
        EXPECT_TRUE(host->sim->Send(QStringLiteral("VXIPAttributesRequest"), &error))
            << error.toStdString();
        EXPECT_TRUE(PumpUntil(
            [&] { return host->Sent(QStringLiteral("VXIRCAttributesTracker")).size() > answers; }));
        ++host->catchUps;
    }

    // The tracker attributes the program sent unasked, without its answers to
    // the catching up.
    qsizetype AttributesSentUnasked() const {
        return host->Sent(QStringLiteral("VXIRCAttributesTracker")).size() - host->catchUps;
    }

    // The host's requests still open, without the attributes requests of
    // the catching up, which are answered but never completed.
    QStringList OpenRequests() const {
        QStringList open;
        for (const QString& name : host->sim->OpenRequests())
            if (name != QStringLiteral("VXIPAttributesRequest"))
                open << name;
        return open;
    }

    // Sends the request and waits for its completion or, for one that
    // sends none, for the commands it is expected to give and then for the
    // answer to a request sent after it.
    Outcome Request(const QString& line, bool completes, qsizetype commands = 0) {
        sim->commands.clear();
        CatchUpWithProgram();
        const qsizetype from = host->received.size();
        const int number = SendRequest(line);
        if (completes) {
            EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }))
                << line.toStdString();
        } else {
            EXPECT_TRUE(PumpUntil([&] { return sim->Names().size() >= commands; }))
                << line.toStdString();
            // The handler goes on after its commands (a point sent once its
            // process has ended), beside the requests read meanwhile.
            EXPECT_TRUE(PumpUntil([&] { return Tracker().RunningHandlers() == 0; }))
                << line.toStdString();
            CatchUpWithProgram();
        }
        Outcome outcome;
        outcome.commands = sim->Names();
        outcome.completion = CompletionOf(number);
        static const QStringList kShown = {QStringLiteral("VXIPAutoMeasFailed"),
                                           QStringLiteral("VXIPFlags"),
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

    // The active reflector measures surfaces without a reflector (or not).
    static void MakeActiveReflectorASurface(bool surface) {
        ReflectorWrapper* reflectors = Box().GetCurrentReflectors();
        for (int i = 0; i < reflectors->GetCount(); ++i)
            if (reflectors->GetAt(i)->isActive)
                reflectors->GetAt(i)->reflectorType = surface ? 10 : 1;
    }
    // A profile of the acquisition and operation (the store takes copies
    // and keeps the acquisition in its list too).
    static void AddProfile(const QString& name, std::unique_ptr<MAcquisition> acquisition,
                           std::unique_ptr<MOperation> operation) {
        MProfile profile;
        profile.name = name;
        profile.AddPart(std::make_unique<MTarget>());
        profile.AddPart(std::move(acquisition));
        profile.AddPart(std::move(operation));
        Store().AddAcquisition(*profile.GetAc());
        Store().AddProfile(profile);
    }
    // A profile of the acquisition and operation, made current; it replaces
    // one of its name. False when the tracker refused it.
    static bool UseProfile(const QString& name, std::unique_ptr<MAcquisition> acquisition,
                           std::unique_ptr<MOperation> operation) {
        Store().RemoveMeasureProfileByName(name);
        AddProfile(name, std::move(acquisition), std::move(operation));
        QString reply;
        const bool used = Tracker().SetMeasProfileByName(name, reply);
        EXPECT_TRUE(used) << reply.toStdString();
        return used;
    }
    // Removes the profiles of the acquisition and operation types.
    static void RemoveProfilesOfTypes(const QString& acquisition, const QString& operation) {
        QStringList names;
        QList<int> indices;
        Store().FindProfilesByTypes(acquisition, operation, names, indices);
        for (const QString& name : names)
            Store().RemoveMeasureProfileByName(name);
    }
    // Once a spatial or temporal scan runs, the host sends the line; the
    // scan's own loop runs the timer.
    // With `seen`, the line waits for it too.
    void SendWhileScanning(const QString& line, std::function<bool()> seen = {}) {
        m_sender = std::make_unique<QTimer>();
        m_sender->setInterval(1);
        QObject::connect(m_sender.get(), &QTimer::timeout, [this, line, seen] {
            if (!sim || (!sim->CommandNames().contains(QStringLiteral("MeasureTemporalScan")) &&
                         !sim->CommandNames().contains(QStringLiteral("MeasureSpatialScan"))))
                return;
            if (seen && !seen())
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
