// The packets that carry measured points, updates, clouds and lines to the
// host, their note lines, and the UDP stream of what was sent.
#include "framework/log.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"
#include "ulvo/vectorarray.h"
#include "ulvo/vxipgeom.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/acquisitiondescription.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QScopedValueRollback>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

VXIPMeasDataEDMTheo PointItem(const Vector& polar) {
    // The polar vector holds distance in x, horizontal angle in y and vertical angle in z. The
    // horizontal angle is wrapped into 0..360 and then negated: a y of -30 becomes 330 and goes
    // out as -330. StreamedPoint wraps the same way but does not negate.
    VXIPMeasDataEDMTheo item;
    item.distance = polar.x;
    item.horizontalAngle = -UnwrapAngle360(polar.y);
    item.verticalAngle = polar.z;
    item.valid = true;
    return item;
}

// A position already in the host's form goes out as it stands.
VXIPMeasDataEDMTheo HostItem(const VXdhvInches& polar) {
    VXIPMeasDataEDMTheo item;
    item.distance = polar.Distance();
    item.horizontalAngle = polar.Horizontal();
    item.verticalAngle = polar.Vertical();
    // Stands for a good position by default; SendUpdate overwrites it with the validity of its own
    // sample.
    item.valid = true;
    return item;
}

// Where a point sent with its angle wrapped into 0..360 lies.
Vector StreamedPoint(const Vector& polar) {
    return Vector(polar.x, UnwrapAngle360(polar.y), polar.z).RTPtoXYZ();
}

// "RMS Error %f %s" made as one string: every point carries it.
QString RmsLine(double value, const QString& unit) {
    char number[32];
    // snprintf returns the length the whole text needs, even when it was cut. 0.0025 gives
    // "0.002500" and 8, which fits; 1e30 needs 38 characters, more than the buffer holds, and
    // takes the slower asprintf path below.
    const int length = std::snprintf(number, sizeof number, "%f", value);
    if (length <= 0 || length >= int(sizeof number))
        return QString::asprintf("RMS Error %f %s", value, qUtf8Printable(unit));
    const QLatin1String prefix("RMS Error ");
    QString line;
    // Room for the prefix, the number, one space and the unit is taken at once, so the appends
    // need not grow the string.
    line.reserve(prefix.size() + length + 1 + unit.size());
    line.append(prefix).append(QLatin1String(number, length)).append(QLatin1Char(' '));
    return line.append(unit);
}

// The last line a note printed and what it was printed from: a form number
// and the language's revision, a value and a name. Every input of the line
// is in its key, so a line is printed again exactly when it would differ.
class NoteLine {
public:
    // The print callable runs only when the key differs from the last one. The result refers to
    // the member, so it holds until the next call that prints; the callers append it to their
    // notes at once.
    template <class Print>
    const QString& Get(std::array<int, 2> form, double value, const QString& name, Print&& print) {
        // The null test makes the very first call print, even if its key equals the default
        // members. A NaN value is unequal to itself and so is printed anew each time.
        if (m_line.isNull() || form != m_form || value != m_value || name != m_name) {
            m_form = form;
            m_value = value;
            m_name = name;
            m_line = print();
        }
        return m_line;
    }

private:
    std::array<int, 2> m_form{};
    double m_value = 0.0;
    QString m_name;
    QString m_line;
};

void NamePacket(VXIPMeasurement& packet, const QString& collection, const QString& group,
                const QString& name, const float* radial, const float* planar) {
    packet.collection = collection;
    packet.group = group;
    packet.pointName = name;
    // A null offset pointer means no offset and is sent as zero.
    packet.radialOffset = radial ? *radial : 0.0f;
    packet.planarOffset = planar ? *planar : 0.0f;
}

} // namespace

// ---- Note lines ----------------------------------------------------------------------

void VXTracker::StoreWeather(const float* temperature, const float* pressure,
                             const float* humidity) {
    // A null pointer is stored as 0.0. For the temperature that has a further effect: WeatherNote
    // takes 0.0 as no reading and prints nothing.
    m_temperature = temperature ? *temperature : 0.0;
    m_pressure = pressure ? *pressure : 0.0;
    m_humidity = humidity ? *humidity : 0.0;
}

// Callers must return when this gives false, before they add anything to the packet. The weather
// is stored even without a connection, so later sends that reuse the members have the latest
// values.
bool VXTracker::StartPacket(WeatherMan& weather, const float* temperature, const float* pressure,
                            const float* humidity) {
    StoreWeather(temperature, pressure, humidity);
    if (!IsConnectedToVX())
        return false;
    FillWeatherMan(float(m_temperature), float(m_pressure), float(m_humidity), weather);
    return true;
}

bool VXTracker::SendPointWithStatus(VXIPMeasurement& packet) {
    const bool sent = GetQuickSock()->SendPacket(packet);
    // The status packet follows the point with the same weather, whether or not the point could be
    // sent; the return value speaks for the point alone.
    m_status->weather = packet.weather;
    SendTrackerStatus();
    return sent;
}

void VXTracker::AdvanceTarget(int steps) {
    // The name is stepped on a copy and handed to SetTargetName, so the change goes through the
    // one setter.
    QString next = m_targetName;
    StringHelper::IncrementName(next, steps);
    SetTargetName(next);
}

QString VXTracker::LevelCompNote() const {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box || !box->HasLevelComp())
        return {};
    return box->GetLevelCompName() + (box->LevelCompFlagIsOn() ? Tr(" is ON") : Tr(" is OFF"));
}

QString VXTracker::TrackerNote() const {
    TkrUserBox* box = VantorelApp::TrackerService();
    // Without a tracker service the simulator's traits decide the form of the note, so the code
    // below still has a type to ask about.
    const int facadeType = box ? box->GetTrackerType() : kTypeSimulator;
    if (TrackerTraits(facadeType).notesAsSimulation)
        return QStringLiteral("Simulation:");
    // Both texts are put in by one arg call, so a "%2" inside a tracker name is not taken for a
    // place marker, as it would be with two calls in a row.
    return QStringLiteral("%1 %2").arg(box ? box->GetTrackerName() : QString(), m_trackerSN);
}

// Adds up to three lines: the distance mode, the reflector and the target. The traits come from
// m_trackerType here, while TrackerNote asks the tracker service for its type.
void VXTracker::AddTargetNotes(QStringList& notes) const {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    const TrackerTypeTraits& signedOn = TrackerTraits(m_trackerType);
    // The line tells interferometer from absolute distance, so it is left out for total stations
    // and for trackers that have absolute distance only.
    if (!signedOn.totalStation && !signedOn.absoluteDistanceOnly && box)
        notes << (box->ValidIFMDist() ? QStringLiteral("IFM Distance")
                                      : QStringLiteral("ADM Distance"));
    const MTarget* target = store ? store->GetActiveTarget() : nullptr;
    // Without an active target the reflector and target lines are both dropped, but the distance
    // mode line stays.
    if (!target)
        return;
    const Reflector& reflector = *target->reflector;
    // The same reflector and target go with point after point: their lines
    // are printed again only when what they print changes.
    static NoteLine reflectorLine;
    static NoteLine targetLine;
    // The first key number tells the three forms of the line apart: 0 for the prism constant, 1
    // for the name alone, 2 and up for the offset in display units. The language revision is in
    // the key wherever the line holds a translated word.
    if (signedOn.totalStation)
        notes << reflectorLine.Get(
            {0, UlvoLang.GetRevision()}, reflector.distanceOffset, reflector.name, [&] {
                // The offset is kept in metres and this form prints millimetres whatever the
                // display unit: 0.0175 is printed as 17.500000 mm.
                return QString::asprintf(
                    "%s '%s' %s = %f %s", "Reflector", qUtf8Printable(reflector.name),
                    qUtf8Printable(Tr("Prism Const")), reflector.distanceOffset * 1000.0, "mm");
            });
    else if (signedOn.reflectorNoteByName)
        notes << reflectorLine.Get({1, 0}, 0.0, reflector.name, [&] {
            // This line shows only the reflector's name, so the offset and the revision are left
            // at zero in the key and a change of either does not print it again.
            return QString::asprintf("%s '%s'", "Reflector", qUtf8Printable(reflector.name));
        });
    else
        notes << reflectorLine.Get(
            {2 + Units::distunit, UlvoLang.GetRevision()}, reflector.distanceOffset, reflector.name,
            [&] {
                // The display unit is part of the form number, so switching units prints the line
                // again although the offset in metres is unchanged. With a factor of 0.0254 an
                // offset of 0.0508 prints as 2.000000.
                return QString::asprintf(
                    "%s '%s' %s = %f %s", "Reflector", qUtf8Printable(reflector.name),
                    qUtf8Printable(Tr("ADM Offset")),
                    reflector.distanceOffset / Units::UnitToMeters[Units::distunit],
                    qUtf8Printable(Units::DistUnitName(Units::distunit)));
            });
    // The name is the only input that varies, so the rest of the key is constant.
    notes << targetLine.Get({0, 0}, 0.0, target->name, [&] {
        return QString::asprintf("%s '%s'", "Target", qUtf8Printable(target->name));
    });
}

void VXTracker::AddQualityNotes(QStringList& notes, double rms, int rejected) {
    // The value comes in metres and is printed in display units: with a factor of 0.0254,
    // 0.0000254 reads 0.001000. Zero, negative and NaN values give no line, which is how senders
    // without statistics pass 0.0.
    if (rms > 0.0)
        notes << RmsLine(rms / Units::UnitToMeters[Units::distunit],
                         Units::DistUnitName(Units::distunit));
    if (rejected > 0)
        notes << QString::asprintf("%d Samples Rejected by Sigma Filter", rejected);
}

QString VXTracker::WeatherNote() const {
    // Zero stands for no reading, as StoreWeather leaves it for a null pointer. The whole line is
    // then dropped, pressure and humidity included.
    if (m_temperature == 0.0)
        return {};
    const double temperature = Units::GetTempinDisplayUnits(m_temperature);
    // The stored pressure is in millimetres of mercury and is divided by how many of them one
    // display unit holds.
    const double pressure = m_pressure / Units::MmHgPerUnit(Units::pressunit);
    WeatherLine& last = m_weatherLine;
    // The last line is reused while the converted values and both units are the same. The units
    // are compared too because they are printed beside the numbers. Exact comparison is enough,
    // since equal readings convert to equal values.
    if (last.text.isEmpty() || last.temperature != temperature ||
        last.tempUnit != Units::tempunit || last.pressure != pressure ||
        last.pressUnit != Units::pressunit || last.humidity != m_humidity)
        last = {temperature,
                Units::tempunit,
                pressure,
                Units::pressunit,
                m_humidity,
                QString::asprintf("Weather:T=%4.1f%s,P=%4.1f%s,H=%3.1f%%", temperature,
                                  qUtf8Printable(Units::TempUnitName(Units::tempunit)), pressure,
                                  qUtf8Printable(Units::PressUnitName(Units::pressunit)),
                                  m_humidity)};
    return last.text;
}

void VXTracker::AddDescription(QStringList& notes) {
    if (MeasProfileWrapper* store = VantorelApp::ProfileStore())
        m_description->AppendTo(*store, notes);
}

// Sets the order of the lines that points and arrays share: tracker, target, quality, weather,
// level compensation. Senders add their own lines before or after these.
void VXTracker::AddStandardNotes(QStringList& notes, bool description, double rms, int rejected) {
    notes << TrackerNote();
    if (description)
        AddTargetNotes(notes);
    AddQualityNotes(notes, rms, rejected);
    if (const QString weather = WeatherNote(); !weather.isEmpty())
        notes << weather;
    notes << LevelCompNote();
}

void VXTracker::AddNotes(QStringList& notes, double rms, int rejected, const QString& note,
                         const QString& extraNote, bool site, bool description, int kind) {
    TkrUserBox* box = VantorelApp::TrackerService();
    QString siteText;
    // A site measurement comes as a pair. A call with site set writes "Site 1" and raises the
    // member; the next call writes "Site 2" and lowers it, whatever its own site argument says.
    // The member is therefore tested before the argument.
    if (m_alternateSite) {
        m_alternateSite = false;
        siteText = QStringLiteral("Site 2: ");
    } else if (site) {
        m_alternateSite = true;
        siteText = QStringLiteral("Site 1: ");
    }
    QString face;
    // When the tracker can tell its face, the face's name replaces the site number. The pairing
    // above has already been updated by then, so it does not depend on this.
    if (!siteText.isEmpty() && box && box->GetCurrentFace(face))
        siteText = face + Tr(": ");
    if (!siteText.isEmpty())
        notes << siteText;
    if (kind == 7)
        notes << QStringLiteral("Measured from OVC");
    else if (kind == 9)
        notes << QStringLiteral("Total Station Triggered Measurement");
    AddStandardNotes(notes, description, rms, rejected);
    if (kind == 8)
        notes << QStringLiteral("Reflector Center from Scanner Absolute Positioner");
    // With a description, a given note is put after the acquisition's name, and an empty note is
    // replaced by the profile's description. Kinds 3 and 8, and calls without a description, take
    // the note as it stands.
    if (description && kind != 3 && kind != 8) {
        if (!note.isEmpty()) {
            MeasProfileWrapper* store = VantorelApp::ProfileStore();
            // The store hands out a copy that belongs to the caller, so the unique_ptr deletes it
            // once its name has been read.
            std::unique_ptr<MAcquisition> acquisition(store ? store->GetCurrentAcquisition()
                                                            : nullptr);
            notes << (acquisition ? acquisition->name : QString()) + note;
        } else {
            AddDescription(notes);
        }
    } else if (!note.isEmpty()) {
        notes << note;
    }
    if (!extraNote.isEmpty())
        notes << extraNote;
}

// A point's group only asks whether the operation fits a geometry: the
// store's own operation answers that without the copy a send per point would
// otherwise make.
QString VXTracker::PointGroup(const QString& suffix) {
    const MeasProfileWrapper* store = VantorelApp::ProfileStore();
    // An index of -1 stands for a missing store, so the single range test below also covers that
    // case before the store is touched.
    const int index = store ? store->currentProfileIndex : -1;
    const MOperation* operation =
        index >= 0 && index < store->profiles.GetSize() ? store->profiles[index]->GetOp() : nullptr;
    // A kind of -1 means that no geometry is fitted. Otherwise each fitted feature gets a group of
    // its own and the suffix is not used: group "Main" and point "P1" give "Main_P1-Meas".
    if (operation && operation->GetFitGeometryKind() != -1)
        return QStringLiteral("%1_%2-Meas").arg(m_groupName, m_pointName);
    return m_groupName + suffix;
}

// ---- Points ------------------------------------------------------------------------------

bool VXTracker::SendMeasurement(VXInstBase*, Vector& polar, Transform& probingFrame, float* radial,
                                float* planar, float* temperature, float* pressure, float* humidity,
                                double* rms, int* rejected, const QString& groupSuffix,
                                const QString& note, const QString& extraNote, bool site,
                                bool probing, bool description, int kind) {
    // The packet is a member used again for each point, so it must be empty on entry; the clears
    // further down keep that true. The early return below comes before any data or notes are
    // added.
    VXIPMeasurement& packet = *m_measurement;
    if (!StartPacket(packet.weather, temperature, pressure, humidity))
        return false;
    VXIPMeasDataEDMTheo item = PointItem(polar);
    if (probing) {
        item.probing = true;
        item.probingTransform = probingFrame;
    }
    packet.data.push_back(item);

    // Kind 1 goes without notes.
    if (kind != 1)
        AddNotes(packet.notes, rms ? *rms : 0.0, rejected ? *rejected : 0, note, extraNote, site,
                 description, kind);

    const bool namesFromDialog = kind == 1 || kind == 3 || kind == 7 || kind == 9;
    // The names are refreshed from the dialog before NamePacket reads the members; the other way
    // round, the point would go out under the old names.
    if (namesFromDialog)
        NamesFromDialog();
    // PointGroup may replace the group, so it is asked only for described points whose names do
    // not come from the dialog. Other points go into the plain group, without the suffix.
    NamePacket(packet, m_collectionName,
               description && !namesFromDialog ? PointGroup(groupSuffix) : m_groupName,
               m_targetName, radial, planar);

    const bool sent = SendPointWithStatus(packet);
    // A point sent with site set keeps the target name, so the second of the pair can go out under
    // the same one. The name then advances if that second call comes without site.
    if (!site && m_autoIncrementTarget)
        AdvanceTarget(1);
    // Cleared whether or not the send succeeded; otherwise the next packet would carry this point
    // and its notes again.
    packet.data.clear();
    packet.notes.clear();
    // The stream gets the point even if the host did not. A time of -1.0 is passed where there is
    // no time stamp, as in BlastPointsUDP.
    Blast3dUDPData(StreamedPoint(polar), GetInstrumentUnitFactor(), -1.0);
    if (kind == 3 || kind == 7 || kind == 9)
        OnMeasurementDone(2);
    return sent;
}

// All positions travel in a single packet with one set of notes and one name. The packet is local,
// so nothing has to be cleared afterwards, and no tracker status follows it.
bool VXTracker::SendMeasurementArray(VXInstBase*, const VXdhvInchesArray& polars,
                                     DoubleArray& times, TransformArray* frames, float* radial,
                                     float* planar, float* temperature, float* pressure,
                                     float* humidity, bool hasRotation, int kind) {
    VXIPMeasurement packet;
    if (!StartPacket(packet.weather, temperature, pressure, humidity))
        return false;
    packet.data.reserve(polars.size());
    for (int i = 0; i < polars.size(); ++i) {
        VXIPMeasDataEDMTheo item = HostItem(polars[i]);
        // The frame list may be missing or shorter than the positions. With 5 positions and 3
        // frames, the first 3 go out with a probing transform and the last 2 as plain points.
        if (hasRotation && frames && i < frames->GetSize()) {
            item.probing = true;
            item.probingTransform = (*frames)[i];
        }
        packet.data.push_back(item);
    }
    AddStandardNotes(packet.notes, true, 0.0, 0);
    if (kind == 8)
        packet.notes << QStringLiteral("Reflector Center from RDS Prism Position");
    else
        AddDescription(packet.notes);
    NamePacket(packet, m_collectionName, PointGroup(QString()), m_targetName, radial, planar);
    const bool sent = GetQuickSock()->SendPacket(packet);
    // The name moves on by the number of positions, so an array of 5 uses up 5 names. The
    // automatic increment setting is not asked here, unlike in SendMeasurement.
    AdvanceTarget(int(polars.size()));
    // The stream's Cartesian points are made only while something listens.
    if (GetUDPDataBlaster().IsBlasting()) {
        VectorArray streamed;
        streamed.SetSize(int(polars.size()));
        for (int i = 0; i < polars.size(); ++i)
            streamed[i] = polars[i].MeasuredXYZInches();
        // The times are used only if there is one for each point; BlastPointsUDP decides that from
        // the two counts.
        BlastPointsUDP(streamed, times);
    }
    return sent;
}

bool VXTracker::SendAutoMeasDiscretePt(const Vector& dhv, double rms, int rejected,
                                       const Vector& backDhv, double backRms, int backRejected,
                                       float* radial, float* planar, float* temperature,
                                       float* pressure, float* humidity, const QString& groupSuffix,
                                       const QString& note, const QString& extraNote) {
    VXIPMeasurement packet;
    if (!StartPacket(packet.weather, temperature, pressure, humidity))
        return false;
    packet.data.push_back(PointItem(dhv));
    AddStandardNotes(packet.notes, true, rms, rejected);
    // The automatic measurement's own description is used only when the caller brings no text.
    // Either text alone is enough to replace it with the measurement's name and the note.
    if (note.isEmpty() && extraNote.isEmpty()) {
        QStringList lines;
        if (m_autoMeas->GetDescription(lines))
            packet.notes << lines;
    } else {
        packet.notes << m_autoMeas->name + note;
        if (!extraNote.isEmpty())
            packet.notes << extraNote;
    }
    // The two faces go out as separate points only if both faces are measured and the send setting
    // is 0.
    const bool separateFaces =
        m_autoMeas->frontBack.GetValue() && m_autoMeas->sendFtBkPointsAs.GetValue() == 0;
    // A negative backRms marks a point without a back face measurement. Zero counts as measured,
    // so the back point is added, though AddQualityNotes then prints no RMS line for it.
    if (backRms >= 0.0 && separateFaces) {
        packet.data.push_back(PointItem(backDhv));
        packet.notes << QStringLiteral(" Site 2:");
        AddQualityNotes(packet.notes, backRms, backRejected);
    }
    NamePacket(packet, m_collectionName, m_groupName + groupSuffix, m_targetName, radial, planar);
    const bool sent = SendPointWithStatus(packet);
    // One step even when front and back were both sent, because they share a packet and its name.
    AdvanceTarget(1);
    // Only the front position goes to the stream, also when the back one was added to the packet.
    Blast3dUDPData(StreamedPoint(dhv), GetInstrumentUnitFactor(), -1.0);
    return sent;
}

// Collection, group and name all come from the caller, so the tracker's own target name is neither
// used nor advanced. No tracker status follows either.
bool VXTracker::SendAutoProximityPoint(const QString& collection, const QString& group,
                                       const VXdhvInches& polar, const QString& name, float* radial,
                                       float* planar, float* temperature, float* pressure,
                                       float* humidity, bool description, bool shank) {
    VXIPMeasurement packet;
    if (!StartPacket(packet.weather, temperature, pressure, humidity))
        return false;
    packet.data.push_back(HostItem(polar));
    AddStandardNotes(packet.notes, description, 0.0, 0);
    if (shank)
        packet.notes << QStringLiteral("Measured with Probe Shank");
    if (description)
        AddDescription(packet.notes);
    NamePacket(packet, collection, group, name, radial, planar);
    const bool sent = GetQuickSock()->SendPacket(packet);
    Blast3dUDPData(polar.MeasuredXYZInches(), GetInstrumentUnitFactor(), -1.0);
    return sent;
}

// An auto-proximity run puts its request's collection and group into the
// main dialog, so the point goes out under those.
bool VXTracker::SendAutoMeasuredPoint(VXInstBase*, const VXdhvInches& polar, QString& name,
                                      float* radial, float* planar, float* temperature,
                                      float* pressure, float* humidity, bool description) {
    QString collection;
    QString group;
    // Needed because the call fills three names, but not used: the point goes out under the name
    // argument.
    QString target;
    GetCollectionGroupTargetNames(collection, group, target);
    return SendAutoProximityPoint(collection, group, polar, name, radial, planar, temperature,
                                  pressure, humidity, description, false);
}

// ---- Updates -----------------------------------------------------------------------------

bool VXTracker::IsFiniteSample(const VXdhvInches& polar) {
    // All three components must pass, since one NaN or infinity is enough to spoil the position.
    return std::isfinite(polar.Distance()) && std::isfinite(polar.Horizontal()) &&
           std::isfinite(polar.Vertical());
}

// Turns one update into a measured point. SendUpdate comes here when a sample is wanted, so each
// way out has to report on the request as well as return a result.
bool VXTracker::SendSingleSampleFromUpdate(const VXdhvInches& polar, Transform& probingFrame,
                                           float* radial, float* planar, bool probing) {
    // The sample is taken now: whatever happens while it is sent, its
    // request ends here once.
    const std::uint32_t request = m_pendingSample.End();
    // A request number of zero means that nobody asked under a number. Such a sample is reported
    // only if evenUnasked is set, as it is on the ordinary path at the end. Code 2 reports a sent
    // point, 3 one that was not.
    const auto end = [this, request](int code, bool evenUnasked) {
        if (request || evenUnasked)
            OnMeasurementDoneFor(request, code);
    };
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (!(polar.Distance() > 0.0) || !IsFiniteSample(polar)) {
        end(3, false);
        return false;
    }
    TkrUserBox* box = VantorelApp::TrackerService();
    Vector sample = polar.MeasuredDhvInches();
    Vector reference;
    double tolerance = 0.0;
    const bool batch = GetPositionCheck(reference, tolerance);
    // The sample is turned into Cartesian form to measure its distance from the reference. The
    // limit itself passes: with a tolerance of 0.5, a point 0.5 away is sent and one 0.51 away is
    // refused with a beep.
    if (batch && sample.RTPtoXYZ().Distance(reference) > tolerance) {
        if (box)
            box->BeepUser(16);
        end(3, false);
        return false;
    }
    // SendMeasurement takes pointers to floats, so the stored doubles are copied into locals.
    // Passing null instead would make StoreWeather reset the stored weather to zero.
    float temperature = float(m_temperature);
    float pressure = float(m_pressure);
    float humidity = float(m_humidity);
    // Kind 0 keeps SendMeasurement from reporting completion itself, which leaves that to this
    // method. Without a description the note goes out as written and the point goes into the plain
    // group.
    const bool sent = SendMeasurement(this, sample, probingFrame, radial, planar, &temperature,
                                      &pressure, &humidity, nullptr, nullptr, QString(),
                                      QStringLiteral("Single Sample Sent from Update Stream"),
                                      QString(), false, probing, false, 0);
    // A sample taken for a batch point is part of the batch request, which
    // ends once with the count of its points; a completion here would end
    // the batch before its other points.
    if (batch) {
        end(sent ? 2 : 3, false);
        if (box)
            box->Stop(true);
        // A failed send is not counted, so it does not use up one of the batch's points.
        if (sent)
            CountPositionCheckPoint();
        return sent;
    }
    end(sent ? 2 : 3, true);
    if (box)
        box->BeepUser(64);
    return sent;
}

bool VXTracker::SendUpdate(VXInstBase*, const VXdhvInches& polar, Transform& probingFrame,
                           bool valid, float* radial, float* planar, float* temperature,
                           float* pressure, float* humidity, bool blast, bool description,
                           bool probing) {
    // Stored before the connection is tested, so a single sample or SendUpdatePoint can use these
    // values later even if this update goes nowhere.
    StoreWeather(temperature, pressure, humidity);
    // An invalid update is normally sent on, marked as invalid; only while beam recovery runs is
    // it held back.
    if (!IsConnectedToVX() || (!valid && m_beamRecoveryRunning))
        return false;
    // A wanted sample takes the place of the update, so no update packet goes out for this
    // position. This comes before the finite test below because the request has to be ended for a
    // bad sample too, and that method makes the test itself.
    if (m_pendingSample.IsWanted())
        return SendSingleSampleFromUpdate(polar, probingFrame, radial, planar, probing);
    // A sample that is not finite never reaches the host, valid or not; the
    // first of a run of them is logged.
    if (!IsFiniteSample(polar)) {
        // exchange returns the old value, so the warning is written only when a run of bad samples
        // begins. Three bad samples, a good one and another bad one give two warnings.
        if (!std::exchange(m_refusingUpdates, true))
            AppLog::Warning(QStringLiteral("Update not sent: its position is not finite."));
        return false;
    }
    m_refusingUpdates = false;
    TkrUserBox* box = VantorelApp::TrackerService();
    VXIPUpdate packet;
    packet.radialOffset = radial ? *radial : 0.0f;
    packet.planarOffset = planar ? *planar : 0.0f;
    FillWeatherMan(float(m_temperature), float(m_pressure), float(m_humidity), packet.weather);
    packet.data = HostItem(polar);
    // HostItem sets valid to true, so the real state must be written after it.
    packet.data.valid = valid;
    if (probing) {
        packet.data.probing = true;
        packet.data.probingTransform = probingFrame;
    }
    const int facadeType = box ? box->GetTrackerType() : kTypeSimulator;
    if (TrackerTraits(facadeType).notesAsSimulation)
        packet.notes << QStringLiteral("Simulation Update:");
    else
        packet.notes << QString::asprintf("Update from: %s %s",
                                          qUtf8Printable(box ? box->GetTrackerName() : QString()),
                                          qUtf8Printable(m_trackerSN));
    // The target lines go with every update that gets this far; the description flag governs only
    // the profile's description further down.
    AddTargetNotes(packet.notes);
    if (const QString weather = WeatherNote(); !weather.isEmpty())
        packet.notes << weather;
    if (description)
        AddDescription(packet.notes);
    const bool sent = GetQuickSock()->SendPacket(packet);
    // The stream is separate from the host: it needs the caller's flag, a tracker that is not
    // measuring and the setting for updates. The return value reports the host packet alone.
    if (blast && box && !box->IsMeasuring() && box->IsSendingUpdatesInUDPStream())
        Blast3dUDPData(polar.MeasuredXYZInches(), GetInstrumentUnitFactor(), -1.0);
    return sent;
}

// Sends a plain position with the weather already stored, which passes through StoreWeather and
// comes back as it was. The transform is there only because SendUpdate takes a reference; with
// probing false it is not read.
bool VXTracker::SendUpdatePoint(const VXdhvInches& polar, bool valid, float* radial, float* planar,
                                bool blast, bool description) {
    Transform identity;
    float temperature = float(m_temperature);
    float pressure = float(m_pressure);
    float humidity = float(m_humidity);
    return SendUpdate(this, polar, identity, valid, radial, planar, &temperature, &pressure,
                      &humidity, blast, description, false);
}

// ---- Clouds, lines and the UDP stream -------------------------------------------------------

bool VXTracker::SendCloudPoints(VXInstBase*, VectorArray& xyz, float* radial, float* planar) {
    // A call made while a cloud is still being sent is refused instead of nested, and its points
    // are not queued.
    if (!IsConnectedToVX() || m_sendingCloud)
        return false;
    // Puts the flag back on every way out, so that an early return added later cannot block all
    // further clouds.
    const QScopedValueRollback<bool> sending(m_sendingCloud, true);
    const float radialValue = radial ? *radial : 0.0f;
    const float planarValue = planar ? *planar : 0.0f;
    // A cloud with other offsets starts a new group, so points with different offsets do not share
    // one. Going from 0 to 0.75 steps the group once; further clouds at 0.75 stay in it.
    if (radialValue != m_lastCloudRadial || planarValue != m_lastCloudPlanar) {
        m_lastCloudRadial = radialValue;
        m_lastCloudPlanar = planarValue;
        if (VantorelDlgLink* dialog = VantorelApp::MainDialog()) {
            dialog->IncrementGroupName();
            // The new name is read back at once, so later points sent from the member go into the
            // same group as the dialog shows.
            m_groupName = dialog->GetGroupName();
        }
    }
    VXIPCloud cloud;
    GetCollectionGroupTargetNames(cloud.collection, cloud.group, cloud.name);
    // Replaces the target name just filled in: a cloud is named after its group.
    cloud.name = cloud.group;
    const double scale = GetInstrumentUnitFactor();
    for (int i = 0; i < xyz.GetSize(); ++i) {
        cloud.AddPoint({xyz[i].x, xyz[i].y, xyz[i].z});
        // Points go to the stream one by one while the packet is being filled, so they are out
        // before the host gets the cloud, and also if that send fails.
        Blast3dUDPData(xyz[i], scale, -1.0);
    }
    return GetQuickSock()->SendPacket(cloud);
}

void VXTracker::SendGeomLine(const Vector& start, const Vector& end) {
    // Without a host the line is dropped silently, and a failed send is not reported either.
    if (!IsConnectedToVX())
        return;
    VXIPGeomLine line;
    line.name = QStringLiteral("Ruvav Line");
    line.point1 = start;
    line.point2 = end;
    GetQuickSock()->SendPacket(line);
}

void VXTracker::BlastPointsUDP(VectorArray& xyz, DoubleArray& times) {
    // Times are used only when their count equals the number of points. With 100 points and 99
    // times, all points go out with -1.0, since it is not known which one lacks its time.
    const bool timed = times.GetSize() == xyz.GetSize();
    const double scale = GetInstrumentUnitFactor();
    for (int i = 0; i < xyz.GetSize(); ++i)
        Blast3dUDPData(xyz[i], scale, timed ? times[i] : -1.0);
}

void VXTracker::BlastFramesUDP(TransformArray& frames, DoubleArray& times) {
    // The same rule as for points: one time for each frame, or -1.0 for all of them.
    const bool timed = times.GetSize() == frames.GetSize();
    const double scale = GetInstrumentUnitFactor();
    for (int i = 0; i < frames.GetSize(); ++i)
        Blast6dUDPData(frames[i], scale, 1.0, timed ? times[i] : -1.0);
}
