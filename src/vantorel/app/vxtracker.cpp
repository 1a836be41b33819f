/*
 * Connects the host link, the tracker service and the main dialog in one instrument object.
 * Settings pass through a single archive in a fixed order of parts, loaded as a whole or not at
 * all. The current names are held in members and exchanged with the dialog, while status, reports
 * and close requests pass between the host and the tracker. The service and the dialog are fetched
 * from VantorelApp when needed and tested for null, as either may be absent. The text commands at
 * the end act on the same tracker object and answer with an outcome.
 */
#include "vantorel/app/vxtracker.h"

#include "framework/archivetrace.h"
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/msinglept.h"
#include "plimbar/gfitprofilewrapper.h"
#include "ulvo/applauncher.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packets_requests.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/beamrecovery.h"
#include "vantorel/app/vxtracker_textcommand.h"
#include "vantorel/profiles/acquisitiondescription.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/dmslog.h"
#include "vantorel/results/programmable4buttonremote.h"
#include "vantorel/results/programmablekeys.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>

IMPLEMENT_DYNCREATE(VXTracker, VXInstBase)

VXTracker::VXTracker()
    : VXInstBase(1, 1), m_status(std::make_unique<VXIRCStatusTracker>()),
      m_autoMeas(std::make_unique<MSinglePt>()),
      m_dmsLog(std::make_unique<DMSLog>([this] { return m_checkLogOn; })),
      m_description(std::make_unique<AcquisitionDescription>()),
      m_measurement(std::make_unique<VXIPMeasurement>()),
      m_beamRecovery(std::make_unique<BeamRecovery>(this)),
      m_autoMeasProximity(std::make_unique<VXIPAutoMeasProximity>()) {
    m_autoMeas->name = QStringLiteral("VX Point Request");
}

VXTracker::~VXTracker() {
    // A handler waiting on its fiber uses this object: it ends first.
    EndRunningHandlers();
}

// ---- Folders and the settings archive ---------------------------------------

void VXTracker::LocateHostFolders() {
    m_programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Takes the folder FindVXDir finds, else makes one under the data root. If that fails, the
    // fault is logged and the path is returned all the same, so the folder members are filled but
    // the folder may not exist.
    const auto locate = [this](const QString& name) {
        QString folder = FindVXDir(name, m_programFolder);
        if (folder.isEmpty()) {
            folder = QDir(DataPaths::DataRoot()).filePath(name) + QLatin1Char('/');
            if (QDir().mkpath(folder))
                AppLog::Info(QStringLiteral("Made the folder %1").arg(folder));
            else
                AppLog::Error(QStringLiteral("The folder %1 could not be made").arg(folder));
        }
        return folder;
    };
    m_dataFilesFolder = locate(QStringLiteral("Data Files"));
    m_persistenceFolder = locate(QStringLiteral("Persistence"));
    // A host installed in this program's folder keeps its persistence here.
    const QString hostProgram = FindVXExe();
    if (!hostProgram.isEmpty()) {
        // The host's executable may lie in a subfolder x64: from D:/App/x64/ it is D:/App/ that is
        // compared. Comparing as QDir rather than as text keeps a differing trailing slash from
        // mattering.
        QString hostFolder = QFileInfo(hostProgram).absolutePath() + QLatin1Char('/');
        hostFolder.remove(QStringLiteral("x64/"));
        if (QDir(hostFolder) == QDir(m_programFolder))
            m_persistenceFolder = m_programFolder;
    }
}

bool VXTracker::DeleteSettingsFile() {
    return QFile::remove(SettingsFilePath());
}

// Both ways of saving ask here first, so a refusal leaves the file on disk as it was. Without a
// tracker service the answer is no without a log entry; a missing driver family is logged by name.
bool VXTracker::SettingsMayBeWritten() const {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box)
        return false;
    const QString family = TkrUserBox::MissingDriverFamily(box->GetTrackerType());
    if (family.isEmpty())
        return true;
    AppLog::Warning(QStringLiteral("The settings file %1 is not written: no %2 tracker driver is "
                                   "registered")
                        .arg(SettingsFilePath(), family));
    return false;
}

bool VXTracker::SaveSettings() {
    return SettingsMayBeWritten() && VXInstBase::SaveSettings();
}

bool VXTracker::SaveSettingsNoTTS() {
    return SettingsMayBeWritten() && VXInstBase::SaveSettingsNoTTS();
}

void VXTracker::Serialize(CArchive& ar) {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    GFitProfileWrapper* fits = VantorelApp::FitProfiles();
    // The records of these three lie between the host link's and the program's own, so none can be
    // left out without shifting what follows. The parts below use the pointers without a further
    // test and rely on Fail not coming back here.
    if (!box || !store || !fits)
        ar.Fail(CArchiveException::generic,
                QStringLiteral("the settings need the tracker service and both profile stores"));
    // The parts are named for the log, which names a setting two instances
    // both changed.
    const auto parts = [this, box, store, fits](CArchive& file) {
        {
            // The order of these blocks is the layout of the file. Storing and loading run the
            // same lambda, so moving a block changes both together but makes files already written
            // unreadable.
            const ArchiveScope part(file, QStringLiteral("host link"));
            VXInstBase::Serialize(file);
        }
        {
            const ArchiveScope part(file, QStringLiteral("tracker service"));
            box->Serialize(file);
        }
        {
            const ArchiveScope part(file, QStringLiteral("measurement profiles"));
            store->Serialize(file);
        }
        {
            const ArchiveScope part(file, QStringLiteral("fit profiles"));
            fits->Serialize(file);
        }
    };
    // A file that ends early or fails a check anywhere leaves every part as
    // it was, also the parts read before the fault: the program then runs on
    // the settings it had.
    SerializeAllOrNothing(
        ar,
        [&](CArchive& file) {
            parts(file);
            StoreProgramFields(file);
        },
        [&](CArchive& file) {
            parts(file);
            LoadProgramFields(file);
        });
}

namespace {

// A part the application may lack is written from, and read into, a stand-in.
template <class T> void SerializePart(CArchive& ar, T* part, T&& standIn) {
    (part ? *part : standIn).Serialize(ar);
}

} // namespace

// Writes the layout of kSettingsVersion. Order and types must match LoadProgramFields step by
// step. A new field belongs at the end, with a higher version number and its own version test in
// the loader; put in anywhere else, it would shift the fields behind it when older files are read.
void VXTracker::StoreProgramFields(CArchive& ar) {
    // The fields' names for the log; the nested records are parts of their own.
    static const QStringList kFieldNames = {QStringLiteral("record version"),
                                            QStringLiteral("Collection"),
                                            QStringLiteral("Group"),
                                            QStringLiteral("Target"),
                                            QStringLiteral("Increment Group"),
                                            QStringLiteral("spare text"),
                                            QStringLiteral("ASCII import azimuth"),
                                            QStringLiteral("ASCII import elevation"),
                                            QStringLiteral("Point and Attempt Reset"),
                                            QStringLiteral("profile quick-select"),
                                            QStringLiteral("target quick-select")};
    // The names follow the plain fields in the order they are streamed, with the nested records
    // left out. The ninth, "Point and Attempt Reset", therefore labels m_holdPositionOff. A field
    // added below needs its name at the same place in the list.
    const ArchiveScope program(ar, QStringLiteral("program"), kFieldNames);
    const auto nested = [&ar](const QString& name, const auto& serialize) {
        const ArchiveScope part(ar, name);
        serialize();
    };
    ar << kSettingsVersion << m_collectionName << m_groupName << m_targetName
       << m_autoIncrementGroup;
    nested(QStringLiteral("auto-measurement acquisition"), [&] { m_autoMeas->Serialize(ar); });
    ar << m_spareText << m_importAzimuthCW << m_importElevation;
    // A record is written even when the application has no function-key table, because the loader
    // expects one here from version 4 on.
    nested(QStringLiteral("function keys"),
           [&] { SerializePart(ar, VantorelApp::FunctionKeys(), ProgrammableKeys()); });
    nested(QStringLiteral("remote 1"),
           [&] { SerializePart(ar, VantorelApp::Remote(0), Programmable4ButtonRemote(0)); });
    // The indexes are cast to 32 bits because the loader reads them back into std::int32_t.
    ar << m_holdPositionOff << std::int32_t(m_profileQuickSelect)
       << std::int32_t(m_targetQuickSelect);
    // Remotes 2 and 3 stand apart from remote 1 because the file grows by version: the loader
    // expects remote 1 from version 5, these two from versions 9 and 10.
    nested(QStringLiteral("remote 2"),
           [&] { SerializePart(ar, VantorelApp::Remote(1), Programmable4ButtonRemote(1)); });
    nested(QStringLiteral("remote 3"),
           [&] { SerializePart(ar, VantorelApp::Remote(2), Programmable4ButtonRemote(2)); });
}

// Reads only as far as the file's version reaches. A version 6 record ends with m_holdPositionOff,
// so both quick-select indexes and remotes 2 and 3 keep the values they had. The tests must stay
// in rising order, since each one continues where the last stopped reading.
void VXTracker::LoadProgramFields(CArchive& ar) {
    BYTE version = 0;
    ar >> version;
    QString text;
    ar >> text;
    m_collectionName = text;
    ar >> text;
    m_groupName = text;
    ar >> text;
    m_targetName = text;
    bool flag = false;
    ar >> flag;
    m_autoIncrementGroup = flag;
    if (version >= 1)
        m_autoMeas->Serialize(ar);
    if (version >= 2) {
        ar >> text;
        m_spareText = text;
    }
    if (version >= 3) {
        bool azimuth = false;
        bool elevation = false;
        ar >> azimuth >> elevation;
        m_importAzimuthCW = azimuth;
        m_importElevation = elevation;
    }
    if (version >= 4)
        SerializePart(ar, VantorelApp::FunctionKeys(), ProgrammableKeys());
    if (version >= 5)
        SerializePart(ar, VantorelApp::Remote(0), Programmable4ButtonRemote(0));
    if (version >= 6) {
        ar >> flag;
        m_holdPositionOff = flag;
    }
    std::int32_t index = 0;
    if (version >= 7) {
        ar >> index;
        m_profileQuickSelect = index;
    }
    if (version >= 8) {
        ar >> index;
        m_targetQuickSelect = index;
    }
    if (version >= 9)
        SerializePart(ar, VantorelApp::Remote(1), Programmable4ButtonRemote(1));
    if (version >= 10)
        SerializePart(ar, VantorelApp::Remote(2), Programmable4ButtonRemote(2));
}

// ---- Names --------------------------------------------------------------------

void VXTracker::SetGroupName(const QString& name) {
    m_groupName = name;
}

// The point name follows the target here and in OnSetCollectionGroupTarget; TakeNames and
// NamesFromDialog change the target name and leave the point name as it was.
void VXTracker::SetTargetName(const QString& name) {
    m_targetName = name;
    m_pointName = name;
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->SetTargetName(name);
}

// Removes the marker wherever it stands: with the texts as written here, both P1_offset and
// offset_P1 become P1. The point name and the dialog keep the full name.
void VXTracker::StripOffsetFromTargetName() {
    m_targetName.remove(Tr("_offset"));
    m_targetName.remove(Tr("offset_"));
}

void VXTracker::NamesFromDialog() {
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    if (!dialog)
        return;
    m_collectionName = dialog->GetCollectionName();
    m_groupName = dialog->GetGroupName();
    m_targetName = dialog->GetTargetName();
}

// The dialog takes its data before its names are copied; the other way round, the members would
// receive the names from before that step. Without a dialog they keep what they had.
void VXTracker::ReadNamesFromDialog() {
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->TakeDialogData();
    NamesFromDialog();
}

// Sets the members only: the dialog is not told and goes on showing its own names.
void VXTracker::TakeNames(const QString& collection, const QString& group, const QString& target,
                          bool incrementGroup, bool incrementTarget) {
    m_collectionName = collection;
    m_groupName = group;
    m_targetName = target;
    m_autoIncrementGroup = incrementGroup;
    m_autoIncrementTarget = incrementTarget;
}

// While there is a dialog its names win, and the members are neither read nor updated. The result
// can therefore differ from m_collectionName and its companions until NamesFromDialog has run.
void VXTracker::GetCollectionGroupTargetNames(QString& collection, QString& group,
                                              QString& target) {
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog()) {
        collection = dialog->GetCollectionName();
        group = dialog->GetGroupName();
        target = dialog->GetTargetName();
        return;
    }
    collection = m_collectionName;
    group = m_groupName;
    target = m_targetName;
}

void VXTracker::GetCapabilityFlags(int& flag1, int& flag2) {
    flag1 = 1;
    flag2 = 1;
}

// The names are taken only when the dialog is started and the service has its tracker or a valid
// peripheral started. Otherwise the operator gets a message and no name changes. A packet of
// another type is ignored.
void VXTracker::OnSetCollectionGroupTarget(CObject* packet) {
    const auto* names = DynamicDowncast<VXIPSetCollectionGroupTarget>(packet);
    if (!names)
        return;
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    TkrUserBox* box = VantorelApp::TrackerService();
    const bool started = box && (box->IsStarted() || box->IsValidPeripheralStarted());
    if (!dialog || !started || !dialog->IsStarted()) {
        AfxMessageBox(Tr("Cannot set Collection::Group::Target. Interface is not started!"));
        return;
    }
    dialog->SetCollectionName(names->collection);
    dialog->SetGroupName(names->group);
    dialog->SetTargetName(names->target);
    m_collectionName = names->collection;
    m_groupName = names->group;
    m_targetName = names->target;
    m_pointName = names->target;
}

// ---- Reports, status and weather -----------------------------------------------

void VXTracker::SendInstReport(const QString& title, const QString& subtitle,
                               const QStringList& lines) {
    // The host shows its own subtitle.
    Q_UNUSED(subtitle);
    VXIPInstReportItem report;
    report.title =
        QStringLiteral("%1 (%2)").arg(title, Clock::CTimeText(Clock::CurrentLocalTime()));
    report.lines = lines;
    SendRequestReport(report);
}

// The first line becomes the title and also stays in the body; an empty list sends nothing.
void VXTracker::SendInstReportLines(const QStringList& lines) {
    if (!lines.isEmpty())
        SendInstReport(lines.first(), QString(), lines);
}

int VXTracker::GetVXInteractionMode() {
    int mode1 = 0;
    int mode2 = 0;
    int mode3 = 0;
    VXInstBase::GetVXInteractionMode(mode1, mode2, mode3);
    return mode3;
}

// The dialog is refreshed in either mode, but only when the traffic light differs from the last
// call or a change is flagged. The host's packet goes out on every call, but only in toolbar mode.
void VXTracker::SendTrackerStatus() {
    if (m_status->trafficLight != m_lastTrafficLight || m_status->changed) {
        if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
            dialog->RefreshStatus();
    }
    m_lastTrafficLight = m_status->trafficLight;
    // Returning here leaves the flags below as they are, so a stop or an error noted meanwhile is
    // still in the first packet sent once toolbar mode is on.
    if (!Units::toolBarModeOn)
        return;
    if (TkrUserBox* box = VantorelApp::TrackerService()) {
        QString impediments;
        // The service gives its impediments as one text. Splitting at runs of line ends makes
        // "A\r\n\r\nB" two entries with no empty one between them; when it reports none, the old
        // list is cleared.
        m_status->impediments =
            box->GetMeasurementImpedimentList(impediments)
                ? impediments.split(QRegularExpression(QStringLiteral("[\\r\\n]+")),
                                    Qt::SkipEmptyParts)
                : QStringList();
        m_status->alarm = box->AlarmConditionActive();
        m_status->levelCompensation = box->LevelCompFlagIsOn();
    }
    SendVXIRCPacket(*m_status);
    // These fields tell of single events and are cleared after sending, so that the next packet
    // does not report them again. Lasting states such as the traffic light and the alarm stay.
    m_status->changed = false;
    m_status->measureStopped = false;
    m_status->error = false;
    m_status->errorText.clear();
    m_status->rmsState = 0;
}

// Temperature comes in as Celsius and is stored as Fahrenheit, so 20 becomes 68. Pressure is
// divided by entry 2 of the unit table, and humidity passes unchanged.
void VXTracker::FillWeatherMan(float temperature, float pressure, float humidity, WeatherMan& out) {
    out.SetTemperature(float(Units::CtoF(temperature)));
    out.SetPressure(float(pressure / Units::UnitTommHg[2]));
    out.SetHumidity(humidity);
}

// The reading goes into locals first, so a failed one leaves the last three values together as
// they were instead of a mix of old and new.
void VXTracker::ReadWeather() {
    TkrUserBox* box = VantorelApp::TrackerService();
    QString source;
    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    if (box && box->ReadWeather(temperature, pressure, humidity, source)) {
        m_temperature = temperature;
        m_pressure = pressure;
        m_humidity = humidity;
    }
}

int VXTracker::GetSignificantDigits() {
    TkrUserBox* box = VantorelApp::TrackerService();
    return box ? box->GetLiveDataDecimalPlaces() : 4;
}

Transform VXTracker::GetTkrToWorking() {
    return GetInstToWorkingTransform();
}

Transform VXTracker::GetTkrToWorld() {
    return GetBaseTransform();
}

// Without a position check the out parameters are left untouched, so a caller has to look at the
// result before using them.
bool VXTracker::GetPositionCheck(Vector& reference, double& tolerance) {
    if (!m_positionCheck)
        return false;
    reference = m_positionReference;
    tolerance = m_positionTolerance;
    return true;
}

void VXTracker::CountPositionCheckPoint() {
    ++m_positionCheckCount;
}

// Only warns: neither the transform nor the tracker's state is changed here. The report needs a
// started tracker that has level compensation with its flag on, and total stations are exempt.
void VXTracker::OnInstToWorkingTransform() {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box || !box->IsStarted() || !box->HasLevelComp() || !box->LevelCompFlagIsOn() ||
        box->IsTotalStation())
        return;
    SendInstReport(Tr("OTG, Level Comp, or VL ON when InstrumentToWorking Transform Changed"),
                   QString(),
                   {Tr("Level Comp, OTG, or VL was on when Inst to Working Transform Changed."),
                    Tr("IF this involved an actual movement of the physical instrument, Interface "
                       "should be closed, "),
                    Tr("and a new instrument added to VX for a new connection.")});
}

// ---- Closing ---------------------------------------------------------------------

void VXTracker::OnCloseRequest(CObject* packet) {
    // The request is noted before anything is stopped, so code set off by Stop can already see
    // that the program is closing. The dialog is closed last, after the host has had its answer.
    AppLog::Info(QStringLiteral("The host asked the program to close"));
    NoteCloseRequested();
    m_closeRequestedByHost = true;
    if (TkrUserBox* box = VantorelApp::TrackerService();
        box && (box->IsBusy() || IsBusyWithOwnWorkOnly()))
        box->Stop(false);
    // Only a packet with a request number has an answer due; for a null packet or one without a
    // number nothing is sent.
    if (packet && RequestNumberOf(*packet))
        ProcessCompleted(2);
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->CloseAsOperator();
}

// True only when the host's reply is valid, and that reply is then processed like an ordinary jump
// packet. A request that cannot be sent, or an answer that is absent or of another type, gives
// false without a message.
bool VXTracker::OnJumpToInstrument(const QString& instrumentName, int index) {
    if (!RequestVXConnectionJump(instrumentName, index))
        return false;
    // The pointer owns the answer and frees it on every return; reply below only looks into it and
    // must not outlive it.
    const std::unique_ptr<CObject> answer(
        GetQuickSock()->WaitForQuickSockPacket(RUNTIME_CLASS(VXIPJumpVXInstrument), 0, 1));
    const auto* reply = DynamicDowncast<VXIPJumpVXInstrument>(answer.get());
    if (!reply)
        return false;
    if (reply->valid) {
        OnVXIPJumpVXInstrument(answer.get());
        return true;
    }
    // QString::asprintf reads the format and %s as UTF-8, hence the conversions. Their temporary
    // buffers last until the whole call is finished.
    if (VantorelApp::MainDialog())
        AfxMessageBox(QString::asprintf(qUtf8Printable(Tr("ERROR: Invalid request for Jump to "
                                                          "Instrument %s::%d")),
                                        qUtf8Printable(instrumentName), index),
                      MB_OK | MB_ICONERROR);
    return false;
}

void VXTracker::OnHeartbeatStopped() {
    // Both monitor checks run before Stop, while the service is still in the state it had when the
    // heartbeat ended.
    if (TkrUserBox* box = VantorelApp::TrackerService()) {
        box->CheckRMSMonitorShutdownState();
        box->CheckPartTempMonitorShutdownState();
        box->Stop(false);
    }
    // Set ahead of the base class, so that whatever its handler calls already finds the flag.
    m_heartbeatStopped = true;
    VXInstBase::OnHeartbeatStopped();
}

// ---- Text commands ----

namespace TextCommands {

// Expects "days, hours::minutes::seconds" and sends the tracker to sleep until that long from now.
// A missing separator, a count of parts other than three or a value its field does not accept
// gives Refused before the tracker is asked.
Outcome GoToSleep(MPCommand& c) {
    const QString separator = QStringLiteral(", ");
    // The blank belongs to the separator: "1, 2::30::0" is accepted, "1,2::30::0" is refused.
    const qsizetype comma = c.argument.indexOf(separator);
    if (comma < 0)
        return Outcome::Refused;
    const std::optional<double> days =
        HostNumbers::Read(c.argument.left(comma).trimmed(), HostNumbers::kSleepDays);
    if (!days)
        return Outcome::Refused;
    const QStringList parts = c.argument.mid(comma + separator.size()).split(QStringLiteral("::"));
    if (parts.size() != 3)
        return Outcome::Refused;
    const std::array<const HostNumbers::Field*, 3> fields = {
        &HostNumbers::kSleepHours, &HostNumbers::kSleepMinutes, &HostNumbers::kSleepSeconds};
    std::array<qint64, 3> hms = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<double> value =
            HostNumbers::Read(parts[qsizetype(i)].trimmed(), *fields[i]);
        if (!value)
            return Outcome::Refused;
        hms[i] = qint64(*value);
    }
    // For "1, 2::30::0" this is ((1 * 24 + 2) * 60 + 30) * 60 + 0 = 95400 seconds.
    const qint64 total = ((qint64(*days) * 24 + hms[0]) * 60 + hms[1]) * 60 + hms[2];
    // File time counts 100 ns steps.
    constexpr qint64 kStepsPerSecond = 10'000'000;
    // The 95400 seconds become 954,000,000,000 steps, and dividing by 10,000 gives 95,400,000
    // milliseconds. The count has to be 64 bits wide, as 32 signed bits would overflow after 214
    // seconds.
    const qint64 steps = total * kStepsPerSecond;
    const QDateTime wake = Clock::CurrentLocalTime().addMSecs(steps / 10'000);
    return Of(c.box.TrackerSleep(wake));
}

Outcome ShutDown(MPCommand& c) {
    // Asked before anything is sent, so a tracker without the command leaves toolbar mode as it is
    // and the host gets a report with the reason.
    if (!c.box.CanShutDownTracker()) {
        c.tracker.SendInstReport(Tr("Tracker Shut Down Command Failed"), QString(),
                                 {Tr("This tracker does not have a \"ShutDown\" command.")});
        return Outcome::Refused;
    }
    // The local toolbar state follows only if the packet went out, so the program does not switch
    // over on a message the host was never sent.
    if (Units::toolBarModeOn) {
        VXIRCVisibility visibility;
        visibility.value1 = 1;
        visibility.value2 = 1;
        if (c.tracker.SendVXIRCPacket(visibility))
            c.tracker.ToolbarModeChanged(true);
    }
    c.tracker.SendInstReport(Tr("Tracker Shut Down Command"), QString(),
                             {Tr("Tracker was shut down via MP command.")});
    // The host gets its report and the completion before the tracker goes down, because the
    // program itself quits a few steps later and could then no longer answer.
    c.tracker.ProcessCompleted(2);
    c.box.ShutDownTracker();
    // The pause lies between the shutdown command and the quit message, so the program does not
    // start to end right on the heels of the command.
    Delay(3.0, 1);
    PostQuitMessage(0);
    return Outcome::Completed;
}

} // namespace TextCommands
