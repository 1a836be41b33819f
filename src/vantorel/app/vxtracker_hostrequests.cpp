// The host's short requests that read or set state: the profile store's file,
// the profile list, units, weather, temperatures, the beam, the wireless
// channel, scan times and images, and a probe face's offset set by command.
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "framework/waits.h"
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mcrosssection.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mtarget.h"
#include "plimbar/gfitprofile.h"
#include "plimbar/gfitprofilewrapper.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_requests.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/ulvolang.h"
#include "ulvo/weatherman.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/app/vxtracker_textcommand.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QDir>
#include <QFileInfo>
#include <array>

namespace {

// A null box counts as not started, so a handler that passes this test can use its box without a
// further null check.
bool TrackerStarted(TkrUserBox* box) {
    return box && box->IsStarted();
}

// The wider test, for requests that a started peripheral can answer without a started tracker. A
// null box fails here too.
bool TrackerOrPeripheralStarted(TkrUserBox* box) {
    return box && (box->IsStarted() || box->IsValidPeripheralStarted());
}

// The host's distance codes 1 to 5 (m, cm, mm, ft, in) as unit indices.
constexpr std::array<int, 5> kDistUnitOfCode = {2, 3, 4, 0, 1};
// The host's temperature codes.
constexpr int kCelsiusCode = 1;
constexpr int kFahrenheitCode = 2;
// Indices for Units::tempunit, kept apart from the host's codes because they start at 0: code 1
// becomes index 0 and code 2 becomes index 1.
constexpr int kCelsius = 0;
constexpr int kFahrenheit = 1;
// Set as Units::pressunit by OnSetUnits and also used by OnSetWeather to pick the factor for the
// host's pressure.
constexpr int kInHg = 2;
constexpr int kHPa = 4;

// The channel value that asks instead of setting.
constexpr int kAskChannel = -1;

// The significance of a face offset's entry in the probe's log.
constexpr int kFaceOffsetLogSignificance = 150;

// How long the online face offset waits for its frame when the host gives
// no time-out, and for a busy tracker, seconds.
constexpr double kDefaultOffsetTimeOut = 15.0;
constexpr double kBusyWait = 5.0;

} // namespace

// ---- The profile store's file ---------------------------------------------------------------

bool VXTracker::IsProfileStorePath(const QString& mappedPath) {
    // The file need not exist, since a save may be about to create it. "Line.MSP" passes, because
    // case is ignored, while "Line.msp.txt" and a folder called "Line.msp" do not.
    const QFileInfo file(mappedPath);
    // A link named like a profile file would let the archive land elsewhere.
    if (file.isDir() || file.isSymLink())
        return false;
    return file.fileName().endsWith(QStringLiteral(".msp"), Qt::CaseInsensitive);
}

// Each way out calls ProcessCompleted once, with 2 for success and 3 for a refusal or failure. A
// new branch has to keep to that.
void VXTracker::OnSaveLoadProfiles(CObject* packet) {
    const auto* request = DynamicDowncast<VXIPSaveLoadProfiles>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!request || !store || !TrackerStarted(box)) {
        ProcessCompleted(3);
        return;
    }
    // Exact, case-sensitive matches. Any other mode ends with 3 before the path is looked at.
    const bool save = request->mode == QStringLiteral("SAVE_ENTIRE");
    const bool load = request->mode == QStringLiteral("LOAD_ENTIRE");
    if (!save && !load) {
        ProcessCompleted(3);
        return;
    }
    // The host chooses the folder, never what kind of file is written or
    // read: anything but a profile file is refused.
    const QString path = DataPaths::MapPath(request->path);
    // Tested on the mapped path, the one that would be opened, while the report quotes the path as
    // the host wrote it.
    if (!IsProfileStorePath(path)) {
        SendInstReport(Tr("Save/Load Profiles Command Refused"), QString(),
                       {Tr("Not a measurement profile file (*.msp): '%1'").arg(request->path)});
        ProcessCompleted(3);
        return;
    }
    if (save) {
        // Creates missing folders first. If that fails, the && skips the save and the request ends
        // with 3.
        const bool made = QDir().mkpath(QFileInfo(path).absolutePath());
        ProcessCompleted(made && store->SaveProfiles(path) ? 2 : 3);
        return;
    }
    if (!store->LoadProfiles(path)) {
        ProcessCompleted(3);
        return;
    }
    // The loaded store replaces what the combo was filled from, so it is filled again after a
    // successful load.
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->FillProfileCombo();
    // Operations can bring fit profiles of their own, which are copied to the separate fit profile
    // list. One already listed under the same name stays and the loaded one is skipped.
    if (GFitProfileWrapper* fits = VantorelApp::FitProfiles()) {
        for (int i = 0; i < store->operations.GetSize(); ++i) {
            MOperation& operation = *store->operations[i];
            // An operation whose kind is -1 contributes no fit profile.
            if (operation.GetFitGeometryKind() == -1)
                continue;
            const GFitProfile& profile = operation.Getfp();
            if (!fits->SameNameInArray(profile.GetName(), -1))
                fits->AddProfile(profile, false);
        }
    }
    ProcessCompleted(2);
}

// Answers by filling in the request packet and sending it back. The names follow the store's own
// order.
void VXTracker::OnGetMeasProfileList(CObject* packet) {
    auto* request = DynamicDowncast<VXIPGetMeasProfileList>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!request || !store || !TrackerOrPeripheralStarted(box)) {
        ProcessCompleted(3);
        return;
    }
    // The lists are appended to below, so entries that arrived with the request would otherwise be
    // returned in front of the store's names.
    request->targetNames.clear();
    request->profileNames.clear();
    for (int i = 0; i < store->targets.GetSize(); ++i)
        request->targetNames << store->targets[i]->name;
    for (int i = 0; i < store->profiles.GetSize(); ++i)
        request->profileNames << store->profiles[i]->name;
    ProcessCompleted(GetQuickSock()->SendPacket(*request) ? 2 : 3);
}

// ---- Units, weather and temperatures ----------------------------------------------------------

void VXTracker::OnSetUnits(CObject* packet) {
    // Unlike most handlers here, this one sends no completion. Distance and temperature are
    // handled separately, and an unknown code leaves that unit as it was.
    const auto* request = DynamicDowncast<VXIPSetUnits>(packet);
    if (!request)
        return;
    const int distance = request->distanceCode;
    // Codes start at 1 and the table at 0. Code 3, millimetres, reads entry 2 and gives unit index
    // 4, while codes 0 and 6 fall outside and change nothing.
    if (distance >= 1 && distance <= int(kDistUnitOfCode.size()))
        Units::distunit = kDistUnitOfCode[std::size_t(distance - 1)];
    // Passed on even when the code was not accepted, so the tracker object then gets the unit
    // already in force.
    if (TkrUserBox* box = VantorelApp::TrackerService())
        box->hostDistUnit = Units::distunit;
    // The request's temperature code also settles the pressure unit: Celsius brings hectopascals
    // and Fahrenheit inches of mercury.
    if (request->temperatureCode == kCelsiusCode) {
        Units::tempunit = kCelsius;
        Units::pressunit = kHPa;
    } else if (request->temperatureCode == kFahrenheitCode) {
        Units::tempunit = kFahrenheit;
        Units::pressunit = kInHg;
    }
}

void VXTracker::OnGetAirTemperature(CObject* packet) {
    auto* request = DynamicDowncast<VXIPGetAirTemperature>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !TrackerStarted(box)) {
        ProcessCompleted(3);
        return;
    }
    // Has to come before the next line, because the reply is filled from m_temperature.
    ReadWeather();
    request->value = float(m_temperature);
    ProcessCompleted(GetQuickSock()->SendPacket(*request) ? 2 : 3);
}

void VXTracker::OnReadPartTemperature(CObject* packet) {
    auto* request = DynamicDowncast<VXIPReadPartTemperature>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    double celsius = 0.0;
    // The reading comes last in the condition, so it is attempted only with a valid request and a
    // started tracker. Any failure ends the request without a reply packet.
    if (!request || !TrackerStarted(box) || !box->ReadPartTemperature(celsius)) {
        ProcessCompleted(3);
        return;
    }
    // The tracker object reads in Celsius and the reply is in Fahrenheit, so 20 is sent as 68.
    request->value = float(Units::CtoF(celsius));
    ProcessCompleted(GetQuickSock()->SendPacket(*request) ? 2 : 3);
}

// Serves two requests: with set it gives the tracker new weather, without it it reports the
// weather. Both begin with a reading from the tracker.
void VXTracker::OnSetWeather(CObject* packet) {
    auto* request = DynamicDowncast<VXIPSetWeather>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !TrackerStarted(box)) {
        ProcessCompleted(3);
        return;
    }
    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    QString source;
    const bool read = box->ReadWeather(temperature, pressure, humidity, source);
    // A failed reading leaves the members as they were. They are the starting values for whatever
    // the host does not supply below.
    if (read) {
        m_temperature = temperature;
        m_pressure = pressure;
        m_humidity = humidity;
    }
    if (request->set) {
        // The host's values come in degrees Fahrenheit and inches of mercury.
        const WeatherMan& given = request->weather;
        // Working copies, so that a refused set can return without having touched the members.
        double t = m_temperature;
        double p = m_pressure;
        double h = m_humidity;
        // When source is set, the host's own numbers are passed over and the stored ones are used.
        // Otherwise each valid value replaces its stored one separately: 68 degrees Fahrenheit
        // becomes 20 Celsius, and 29.92 inches of mercury become about 760 mm.
        if (!request->source) {
            if (given.ValidTemperature())
                t = Units::FtoC(given.GetTemperature());
            if (given.ValidPressure())
                p = given.GetPressure() * Units::UnitTommHg[kInHg];
            if (given.ValidHumidity())
                h = given.GetHumidity();
        }
        // Impossible values leave the last good weather as it was.
        if (!WeatherMan::Admit(t, p, h, QStringLiteral("the host"))) {
            SendInstReport(Tr("Weather Set (via VX command) Error"), QString(), {});
            ProcessCompleted(3);
            return;
        }
        // Stored only after the three values were admitted together, so a bad pressure does not
        // let a new temperature through.
        m_temperature = t;
        m_pressure = p;
        m_humidity = h;
        QStringList lines;
        // The lines filled by SetWeather go to the host in both outcomes, under a different title.
        if (box->SetWeather(m_temperature, m_pressure, m_humidity, lines)) {
            SendInstReport(Tr("Weather Set (via VX Command)"), QString(), lines);
            ProcessCompleted(2);
        } else {
            SendInstReport(Tr("Weather Set (via VX command) Error"), QString(), lines);
            ProcessCompleted(3);
        }
        return;
    }
    // In the reply, source says whether the tracker's weather comes from an internal or external
    // source rather than from some other kind.
    const int kind = box->GetWeatherSource();
    request->source =
        kind == TrackerLowLevel::weatherInternal || kind == TrackerLowLevel::weatherExternal;
    // With such a source a failed reading ends the request, as the stored values would pass for a
    // current reading. With another kind of source the stored values are sent.
    if (request->source && !read) {
        ProcessCompleted(3);
        return;
    }
    FillWeatherMan(float(m_temperature), float(m_pressure), float(m_humidity), request->weather);
    ProcessCompleted(GetQuickSock()->SendPacket(*request) ? 2 : 3);
}

// ---- Beam, channel, scan time and images ------------------------------------------------------

void VXTracker::OnGetBeamStatus(CObject* packet) {
    auto* request = DynamicDowncast<VXIPGetBeamStatus>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !TrackerOrPeripheralStarted(box)) {
        ProcessCompleted(3);
        return;
    }
    request->validDistance = box->ValidDist();
    // The default name. A multi-face probe that reports a name of its own replaces it below, but
    // an empty one does not.
    request->reflectorName = box->GetActiveReflectorName();
    long faces = 0;
    long locked = 0;
    QString name;
    if (box->GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, locked, name)) {
        request->faceCount = std::int32_t(faces);
        request->lockedFace = std::int32_t(locked);
        if (!name.isEmpty())
            request->reflectorName = name;
    } else {
        // A target without multi-face data is described as having a single face, number 1, which
        // counts as locked while the distance is valid and as 0 otherwise.
        request->faceCount = 1;
        request->lockedFace = request->validDistance ? 1 : 0;
    }
    ProcessCompleted(GetQuickSock()->SendPacket(*request) ? 2 : 3);
}

void VXTracker::OnWRTLChannel(CObject* packet) {
    auto* request = DynamicDowncast<VXIPWRTLChannel>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !TrackerOrPeripheralStarted(box)) {
        ProcessCompleted(3);
        return;
    }
    // Set by either branch and combined with the send result at the end, so completion 2 needs
    // both the channel action and the reply to succeed.
    bool done = false;
    if (request->channel == kAskChannel) {
        bool status = false;
        // A local variable, copied to the packet only on success. A failed question therefore goes
        // back with the asking value still in its channel field.
        int channel = kAskChannel;
        done = box->GetWRTLStatusAndChannel(status, channel);
        if (done) {
            request->status = status ? 1 : 0;
            request->channel = channel;
        }
    } else {
        done = box->SetWRTLChannel(request->channel);
    }
    // Sent whether or not the channel action worked. The completion that follows is what tells the
    // host of a failure.
    const bool sent = GetQuickSock()->SendPacket(*request);
    ProcessCompleted(done && sent ? 2 : 3);
}

void VXTracker::OnGetEstimatedScanTime(CObject* packet) {
    auto* request = DynamicDowncast<VXIPGetEstimatedScanTime>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !TrackerOrPeripheralStarted(box)) {
        ProcessCompleted(3);
        return;
    }
    double seconds = 0.0;
    const bool estimated = box->GetEstimatedScanTime(request->profileName, seconds);
    request->time = seconds;
    // The reply goes out even without an estimate, so the host has to go by the completion code
    // rather than by the time alone.
    const bool sent = GetQuickSock()->SendPacket(*request);
    ProcessCompleted(estimated && sent ? 2 : 3);
}

void VXTracker::OnVXIPImage(CObject* packet) {
    auto* request = DynamicDowncast<VXIPImage>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !TrackerStarted(box)) {
        ProcessCompleted(3);
        return;
    }
    GetQuickSock()->SendPacket(*request);
    ProcessCompleted(2);
}

// ---- A probe face's offset ----------------------------------------------------------------

void VXTracker::OffsetFrameFailed(const QString& line) {
    // Sends the reason and ends the request. The caller must return straight after this and not
    // complete the request again.
    SendInstReport(Tr("MP Set Offset Frame Command Failed"), QString(), {line});
    ProcessCompleted(3);
}

// Measures the bare face of the active probe for OnMPSetOffsetFrame. On false the caller simply
// returns, without a report or completion of its own. The raw frame is written only on success,
// but the probe passed in may have its face offset reset on the way.
bool VXTracker::MeasureOnlineRawFrame(const VXIPMPSetOffsetFrame& request, Reflector& probe,
                                      Transform& raw) {
    // Used without a null check, because the caller has already made one.
    TkrUserBox* box = VantorelApp::TrackerService();
    Reflector active;
    if (!box->GetActiveReflector(active)) {
        OffsetFrameFailed(Tr("Could not get Active Probe"));
        return false;
    }
    // The measurement is made with whatever probe is active, so a different one would give the
    // wrong probe its offset. Probes are matched by name.
    if (active.name != probe.name) {
        OffsetFrameFailed(QString::asprintf("%s is not the active probe, %s is active",
                                            qUtf8Printable(probe.name),
                                            qUtf8Printable(active.name)));
        return false;
    }
    // The application's own work is ended first. Whatever still keeps the tracker busy then gets
    // one fixed delay of 5 seconds before the request is given up.
    if (!LetOwnWorkEnd()) {
        ProcessCompleted(3);
        return false;
    }
    if (box->IsBusy())
        Delay(kBusyWait, 1);
    if (box->IsBusy()) {
        OffsetFrameFailed(Tr("Instrument is busy"));
        return false;
    }
    QString reply;
    // Comes before the setup check, which looks at the store's current acquisition and so needs
    // the requested profile in place.
    if (!SetMeasProfileByName(request.profileName, reply)) {
        OffsetFrameFailed(reply);
        return false;
    }
    // Asks for no message boxes, as the request came by command, and skips the test for a
    // frame-sending operation. The frame is caught by the capture flag instead.
    if (!Check6DFrameMeasSetup(false, false)) {
        OnMeasurementDone(3);
        return false;
    }
    long faces = 0;
    long locked = 0;
    QString name;
    box->GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, locked, name);
    // The measured frame belongs to the face the tracker is locked onto, so a different face would
    // give the requested one a wrong offset.
    if (locked != request.faceId) {
        OffsetFrameFailed(
            Tr("You are locked onto Face ") + QString::asprintf("%d.\n", int(locked)) +
            Tr("You must lock onto the selected Face ") + QString::asprintf("%d", request.faceId) +
            Tr(", before setting its offset 'online'."));
        return false;
    }
    if (!CheckMeasurementAllowed())
        return false;
    FaceOffset identity;
    // The face's old offset is set to identity so that the frame comes out without it. Otherwise
    // the new offset would be computed on top of the old one. A face with no stored offset needs
    // no reset.
    if (probe.faceOffsets->GetUsingID(request.faceId, identity)) {
        identity.transform.SetIdentity();
        probe.faceOffsets->SetUsingID(request.faceId, identity);
    }
    // Must come before the measurement, since until then the tracker object still works with the
    // old offset.
    box->SetRetroReflector(probe);
    // Raised before measuring so that the first frame goes to m_baseFrame through
    // SendMeasuredFrame and not to the host.
    m_captureBaseFrame = true;
    // A time-out of 0 or less selects the default of 15 seconds, while 40 is used as given.
    const double timeOut = request.timeOut > 0.0 ? request.timeOut : kDefaultOffsetTimeOut;
    // The measurement's own end sends nothing: the request ends here.
    bool stop = false;
    const bool measured = MeasureIteration(1, stop);
    // Waits only if the measurement was made. The wait ends when SendMeasuredFrame clears the flag
    // or when the time runs out.
    if (measured)
        WaitUntil(
            timeOut, [this] { return !m_captureBaseFrame; }, nullptr);
    // The flag itself tells whether a frame came. It is lowered on failure so that a late frame is
    // not captured after the request has ended.
    if (m_captureBaseFrame || !measured) {
        m_captureBaseFrame = false;
        OnMeasurementDone(3);
        return false;
    }
    raw = m_baseFrame;
    return true;
}

// Works out a face's offset as the pose of the host's offset frame relative to the raw face frame.
// The raw frame is sent by the host or, online, measured here. The result is written to the probe,
// read back and logged.
void VXTracker::OnMPSetOffsetFrame(CObject* packet) {
    const auto* request = DynamicDowncast<VXIPMPSetOffsetFrame>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !box) {
        ProcessCompleted(3);
        return;
    }
    Reflector probe;
    // Fills a separate Reflector object. Changes to it reach the tracker object only through
    // SetRetroReflector.
    if (!box->GetReflector(request->probeName, probe)) {
        OffsetFrameFailed(QString::asprintf("Could not find a probe on the controller named '%s'",
                                            qUtf8Printable(request->probeName)));
        return;
    }
    if (probe.faceOffsets->GetCount() == 0) {
        OffsetFrameFailed(Tr("This probe has no Face Offsets Defined."));
        return;
    }
    // Takes the host's frames from world coordinates to the tracker's. The online raw frame is
    // measured by the tracker, so it does not go through this.
    Transform toTracker = GetTkrToWorld().Inverse();
    toTracker.Scale(GetInstrumentUnitFactor());
    Transform raw;
    if (!request->online)
        raw = toTracker * request->rawFrame;
    else if (!MeasureOnlineRawFrame(*request, probe, raw))
        return;
    Transform offset = toTracker * request->offsetFrame;
    // Inches from the host, the probe's offsets in the local unit.
    raw.Scale(Units::InchesToLocal);
    // Both frames get the same factor, as the product below is only meaningful when they share a
    // unit.
    offset.Scale(Units::InchesToLocal);
    FaceOffset face;
    face.id = request->faceId;
    face.name = request->offsetName;
    // Chosen so that raw times the result gives the offset frame again. With no rotation, a raw
    // frame at (10, 0, 0) and an offset frame at (10, 0, 2) give (0, 0, 2).
    face.transform = raw.Inverse() * offset;
    face.isDefined = true;
    // Replaces the entry that has this id. A false result means there was none to replace, so the
    // face is added.
    if (!probe.faceOffsets->SetUsingID(request->faceId, face))
        probe.faceOffsets->AddOffset(face);
    box->SetRetroReflector(probe);

    // Fetched anew rather than reusing the local probe, which would show the face even if the
    // tracker object had not kept it.
    Reflector stored;
    FaceOffset readBack;
    if (!box->GetReflector(request->probeName, stored) ||
        !stored.faceOffsets->GetUsingID(request->faceId, readBack)) {
        OffsetFrameFailed(Tr("The face offset could not be read back."));
        return;
    }
    // Logged only after the read-back succeeded, and on the copy just fetched, so the log does not
    // record an offset that was not stored.
    stored.log.AddEntry(QString::asprintf("Face Offset %d...", request->faceId),
                        {QString::asprintf("Set via MP command %s",
                                           qUtf8Printable(QStringLiteral("(%1)").arg(
                                               Clock::CTimeText(Clock::CurrentLocalTime())))),
                         QString::asprintf("Offset Name: %s", qUtf8Printable(request->offsetName))},
                        kFaceOffsetLogSignificance);
    // A second write, because the log entry was added to the copy after the first one.
    box->SetRetroReflector(stored);
    QString summary =
        (request->online ? Tr("Reflector set Online: ") : Tr("Reflector set Offline: ")) +
        QString::asprintf("%s\n", qUtf8Printable(request->probeName)) + Tr("Face ID: ") +
        QString::asprintf("%d\n", request->faceId);
    // Online, the report names the profile that measured the raw frame. Offline no profile was
    // used, so it says the frame came from the host.
    if (request->online)
        summary += Tr("Raw Frame Measured with: ") +
                   QString::asprintf("%s.\n", qUtf8Printable(request->profileName));
    else
        summary += Tr("'Raw' Frame Sent from VX: ") + QStringLiteral(".\n");
    summary += Tr("Offset Frame from VX: ") + request->offsetName;
    SendInstReport(Tr("MP Set Offset Frame Command Succeeded"), QString(), {summary});
    ProcessCompleted(2);
}

// ---- Text commands ----

namespace TextCommands {

// The current profile's acquisition's first own parameter, for the
// acquisitions whose first own parameter is an increment.
MParam* FirstOwnIncrement(MAcquisition& acquisition) {
    // The returned pointer points into the given acquisition and is valid only as long as that
    // object. Acquisitions of other types give null, which the caller has to test for.
    if (auto* scan = DynamicDowncast<MSpatialScan>(&acquisition))
        return &scan->increment;
    if (auto* geometry = DynamicDowncast<MAutoGeom>(&acquisition))
        return &geometry->spatialIncrement;
    if (auto* section = DynamicDowncast<MCrossSection>(&acquisition))
        return &section->samplingIncrement;
    if (auto* trigger = DynamicDowncast<MGeomTrigger>(&acquisition))
        return &trigger->samplingIncrement;
    if (auto* high = DynamicDowncast<MHighPoint>(&acquisition))
        return &high->samplingIncrement;
    return nullptr;
}

// "Set Profile 'name' 'parameter' to value".
Outcome SetProfileParameter(MPCommand& c) {
    // The argument starts just after the first quote. From "Fine' 'Increment' to 0.5" the name is
    // "Fine" and the tail is " 'Increment' to 0.5". Cutting the tail at "' to " leaves the
    // parameter "Increment" and the value "0.5".
    if (!c.store)
        return Outcome::Refused;
    const QString& rest = c.argument;
    // The name ends at the first apostrophe, so a profile whose name contains one cannot be
    // addressed by this command.
    const qsizetype nameEnd = rest.indexOf(QLatin1Char('\''));
    if (nameEnd < 0)
        return Outcome::Refused;
    const QString name = rest.left(nameEnd);
    const QString tail = rest.mid(nameEnd + 1);
    const QString opening = QStringLiteral(" '");
    const QString to = QStringLiteral("' to ");
    const qsizetype toAt = tail.indexOf(to);
    // A tail that does not fit the pattern gives an empty parameter and value, which the Increment
    // test below turns down.
    const bool formed = tail.startsWith(opening) && toAt >= 0;
    const QString parameter = formed ? tail.mid(opening.size(), toAt - opening.size()) : QString();
    const QString value = formed ? tail.mid(toAt + to.size()) : QString();
    const bool isIncrement = parameter == QStringLiteral("Increment");
    // An increment the acquisition cannot take changes nothing, not even
    // the current profile.
    if (isIncrement && !HostNumbers::Read(value, HostNumbers::kProfileIncrement))
        return Outcome::Refused;
    QString message;
    // On failure the store's message goes to the host, and the increment is not touched.
    if (!c.store->SetMeasureProfileByName(name, message)) {
        c.tracker.SendInstReportLines({message});
        return Outcome::Refused;
    }
    if (c.dialog)
        c.dialog->FillProfileCombo();
    // The profile is already current and the combo refilled by now. A parameter other than
    // Increment is refused with that change in place.
    if (!isIncrement)
        return Outcome::Refused;
    // The index is checked against the list before use, and the acquisition may still be null, so
    // both cases end in a null increment and a refusal.
    const int index = c.store->currentProfileIndex;
    MAcquisition* acquisition = index >= 0 && index < c.store->profiles.GetSize()
                                    ? c.store->profiles[index]->GetAc()
                                    : nullptr;
    MParam* increment = acquisition ? FirstOwnIncrement(*acquisition) : nullptr;
    if (!increment)
        return Outcome::Refused;
    // The text was already checked by HostNumbers::Read before the profile was switched, so it is
    // not tested again here.
    increment->SetValFromString(value);
    // Sent after the new value is in place, so that the host is told of the changed state and not
    // the earlier one.
    c.tracker.SendTrackerAttributes();
    return Outcome::Done;
}

} // namespace TextCommands
