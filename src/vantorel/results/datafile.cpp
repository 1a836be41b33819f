/*
 * Imports a text file of polar points for an instrument. Import asks for the file, lets
 * DTkrDataImportSettings edit the format and units, then has ReadFile turn the lines into points
 * through ReadLine, and SendPoints hand them to the instrument one by one. The lists points and
 * names run in parallel and carry the data from the reading to the sending and to the optional
 * Cartesian file. The preset and units must be set before ReadFile, and the preset must stay the
 * same until CartesianText has run, since both ask NamedPreset how names are handled.
 */
#include "vantorel/results/datafile.h"

#include "framework/ui/filedialog.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/stringhelper.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/results/dtkrdataimportsettings.h"
#include "vantorel/results/polarlinescan.h"

#include <QFile>
#include <QTextStream>
#include <cmath>

IMPLEMENT_DYNAMIC(DataFileProps, CObject)
IMPLEMENT_DYNAMIC(DataFile, CObject)

namespace {

// One metre divided by 0.0254, the length of an inch in metres.
constexpr double kInchesPerMetre = 39.37007874015748;

// The codes run without gaps because ReadLine checks them as a range. A new format needs that
// check, the switch behind it, NamedPreset and the constructor's list brought into line.
enum Format {
    kNameHorizVertDist = 0,
    kHorizVertDist = 1,
    kNameDistHorizVert = 2,
    kDistHorizVert = 3
};

// Degrees for an angle in the unit; false for the units a file cannot use.
bool ToDegrees(double& angle, int unit) {
    // Each factor brings a full circle to 360: 2 pi under code 2, 400 times 0.9 under code 3, 6400
    // times 0.05625 under code 4. Any other code, including the -1 of an empty combo selection,
    // leaves the angle as it was and ends the reading.
    switch (unit) {
    case 0:
        return true;
    case 2:
        angle *= 180.0 / std::acos(-1.0);
        return true;
    case 3:
        angle *= 0.9;
        return true;
    case 4:
        angle *= 0.05625;
        return true;
    default:
        return false;
    }
}

FileDialogRequest TextFileRequest(bool open, const char* title, const char* filter) {
    FileDialogRequest request;
    request.open = open;
    request.title = Tr(title);
    request.filter = QString::fromUtf8(filter);
    request.defaultExtension = QStringLiteral("txt");
    request.fileName = QStringLiteral("*.txt");
    return request;
}

// The instrument's names as they stood, put back whatever way the import ends.
class NamesKept {
public:
    // The names are copied here, so the object must be made before the import sets its own. It
    // keeps a reference to the instrument, which has to outlive it.
    explicit NamesKept(VXTracker& instrument)
        : m_instrument(instrument), m_collection(instrument.GetCollectionName()),
          m_group(instrument.GetGroupName()), m_target(instrument.GetTargetName()) {}
    ~NamesKept() {
        m_instrument.SetObservationNames(m_collection, m_group, m_target);
        m_instrument.SetTargetName(m_target);
    }
    // A copy would put the names back a second time when it is destroyed.
    NamesKept(const NamesKept&) = delete;
    NamesKept& operator=(const NamesKept&) = delete;

private:
    VXTracker& m_instrument;
    QString m_collection;
    QString m_group;
    QString m_target;
};

} // namespace

DataFile::DataFile(const QString& firstTarget, bool azimuthClockwiseFlag, bool elevationFlag)
    : azimuthClockwise(azimuthClockwiseFlag), elevation(elevationFlag),
      firstTargetName(firstTarget) {
    // The third argument is the number of fields a line must have, the name included: four with a
    // name, three without.
    presets.Add(
        new DataFileProps(QStringLiteral("Name Horiz. Vert. Dist."), kNameHorizVertDist, 4));
    presets.Add(new DataFileProps(QStringLiteral("Horiz. Vert. Dist."), kHorizVertDist, 3));
    presets.Add(
        new DataFileProps(QStringLiteral("Name Dist. Horiz. Vert."), kNameDistHorizVert, 4));
    presets.Add(new DataFileProps(QStringLiteral("Dist. Horiz. Vert."), kDistHorizVert, 3));
}

DataFile::~DataFile() {
    // The presets were allocated with new in the constructor and are freed here.
    presets.DeleteAll();
}

const DataFileProps* DataFile::Preset() const {
    // The index may be -1 when the settings dialog had no format selected, so callers must expect
    // a null result.
    return presetIndex >= 0 && presetIndex < presets.GetSize() ? presets[presetIndex] : nullptr;
}

bool DataFile::NamedPreset() const {
    const DataFileProps* preset = Preset();
    return preset &&
           (preset->formatCode == kNameHorizVertDist || preset->formatCode == kNameDistHorizVert);
}

DataFile::Line DataFile::ReadLine(const QString& line, Vector& point, QString& name) const {
    // Comments are sorted out before the preset is checked, so a file of nothing but comments
    // reads without failure even when no preset is chosen.
    if (PolarLineScan::IsComment(line, commentCharacters))
        return Line::Skip;
    const DataFileProps* preset = Preset();
    if (!preset || preset->formatCode < kNameHorizVertDist || preset->formatCode > kDistHorizVert)
        return Line::Fail;
    const PolarLineFields fields = PolarLineScan::Scan(line, NamedPreset());
    // A line with too few or too many fields, such as a heading or a blank line, is passed over
    // without ending the reading.
    if (fields.count != preset->fieldCount)
        return Line::Skip;
    double distance = 0.0;
    double horizontal = 0.0;
    double vertical = 0.0;
    switch (preset->formatCode) {
    case kNameHorizVertDist:
    case kHorizVertDist:
        horizontal = fields.values[0];
        vertical = fields.values[1];
        distance = fields.values[2];
        break;
    // Only the two formats that put the distance first arrive here, as other codes were turned
    // away above.
    default:
        distance = fields.values[0];
        horizontal = fields.values[1];
        vertical = fields.values[2];
        break;
    }
    // Guards the table lookup below; a distance combo without a selection gives -1.
    if (distanceUnit < 0 || distanceUnit >= Units::kDistUnits)
        return Line::Fail;
    // Goes to metres and then to inches: a distance of 2 in a unit whose factor is 1 becomes about
    // 78.74.
    distance *= Units::UnitToMeters[distanceUnit] * kInchesPerMetre;
    if (!ToDegrees(horizontal, angleUnit) || !ToDegrees(vertical, angleUnit))
        return Line::Fail;
    // The signs and the 90 below count in degrees, so both adjustments follow the conversion. A
    // clockwise azimuth of 30 becomes -30, and an elevation of 10 becomes a zenith angle of 80.
    if (azimuthClockwise)
        horizontal = -horizontal;
    if (elevation)
        vertical = 90.0 - vertical;
    point = Vector(distance, horizontal, vertical);
    name = fields.name;
    return Line::Point;
}

bool DataFile::ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // The earlier result is dropped only once the file is open; a failed open leaves points and
    // names untouched.
    points.RemoveAll();
    names.clear();
    QString runningName = firstTargetName;
    UlvoProgress progress;
    progress.Start(Tr("Reading Data..."));
    progress.SetMsg(Tr("Sending Data..."));
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        ProcessWaitingMessages();
        if (progress.StopNow)
            return false;
        Vector point;
        QString name;
        const Line read = ReadLine(line, point, name);
        // Ends the whole reading, because a bad preset or unit would fail on the following data
        // lines too.
        if (read == Line::Fail)
            return false;
        if (read == Line::Skip)
            continue;
        points.Add(point);
        if (NamedPreset()) {
            runningName = name;
            names.append(runningName);
        } else {
            // The name is stored before it is incremented, so the first point gets firstTargetName
            // itself. Skipped lines use up no name.
            names.append(runningName);
            StringHelper::IncrementName(runningName, 1);
        }
    }
    progress.Kill();
    return true;
}

QByteArray DataFile::CartesianText() const {
    QByteArray text;
    for (int i = 0; i < points.GetSize(); ++i) {
        const Vector xyz = points[i].RTPtoXYZ();
        // The names are taken by the index of the point, which holds because ReadFile appends one
        // name for each point.
        const QString line =
            NamedPreset() ? QString::asprintf("%s %f %f %f\r\n", qUtf8Printable(names.value(i)),
                                              xyz.x, xyz.y, xyz.z)
                          : QString::asprintf("%f %f %f\r\n", xyz.x, xyz.y, xyz.z);
        text += line.toUtf8();
    }
    return text;
}

void DataFile::WriteCartesianFile() const {
    const std::optional<QString> path = GetFilePath(TextFileRequest(
        false, "Set XYZ Data File", "ASCII Cartesian Data (*.txt)|*.txt|All Files (*.*)|*.*||"));
    // The operator is asked for a path first; with no points the chosen file is neither created
    // nor emptied.
    if (!path || path->isEmpty() || points.GetSize() == 0)
        return;
    QFile file(*path);
    // Opened without the Text flag, since the lines already end in CR LF and must not be
    // translated again.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(CartesianText());
}

bool DataFile::SendPoints(VXTracker& instrument, const QString& path) {
    const QString note =
        QString::asprintf("%s %s", qUtf8Printable(Tr("Imported from file")), qUtf8Printable(path));
    UlvoProgress progress(Tr("Exporting to VX"));
    progress.Start(Tr("Sending Data..."));
    progress.SetMsg(Tr("Sending Data..."));
    int sent = 0;
    for (int j = 0; j < points.GetSize(); ++j) {
        ProcessWaitingMessages();
        if (progress.StopNow)
            return false;
        // The target name has to be set before the measurement is sent, as the call below does not
        // pass it.
        instrument.SetTargetName(names.value(j));
        Vector point = points[j];
        Transform probing;
        float radial = 0.0f;
        float planar = 0.0f;
        float temperature = 0.0f;
        float pressure = 0.0f;
        float humidity = 0.0f;
        double rms = -1.0;
        int rejected = 0;
        // A refused measurement does not stop the loop. It only stays out of the count, so the
        // progress shows accepted points and the function still returns true.
        if (instrument.SendMeasurement(&instrument, point, probing, &radial, &planar, &temperature,
                                       &pressure, &humidity, &rms, &rejected, QString(), note,
                                       QString(), false, false, false, kImportedKind))
            ++sent;
        progress.Update(sent, points.GetSize());
    }
    progress.Kill();
    return true;
}

bool DataFile::Import(VXTracker& instrument) {
    const std::optional<QString> path = GetFilePath(TextFileRequest(
        true, "Select Polar Data File", "ASCII Polar Data (*.txt)|*.txt|All Files (*.*)|*.*||"));
    if (!path || path->isEmpty())
        return false;
    DTkrDataImportSettings settings(this, *path);
    settings.presetIndex = presetIndex;
    settings.distanceUnit = distanceUnit;
    settings.angleUnit = angleUnit;
    settings.commentCharacters = commentCharacters;
    settings.azimuthRadio = azimuthClockwise ? 1 : 0;
    settings.verticalRadio = elevation ? 1 : 0;
    settings.collection = instrument.GetCollectionName();
    // The group is suggested from the file's name, while collection and target start from the
    // instrument's current ones; the operator can change all three.
    settings.group = StringHelper::ExtractFilenameFromPathname(*path);
    settings.firstTarget = instrument.GetTargetName();
    if (settings.DoModal() != IDOK)
        return false;
    presetIndex = settings.presetIndex;
    distanceUnit = settings.distanceUnit;
    angleUnit = settings.angleUnit;
    commentCharacters = settings.commentCharacters;
    azimuthClockwise = settings.azimuthRadio == 1;
    elevation = settings.verticalRadio == 1;
    // Must come before the next call, which changes the names. From here on each return restores
    // them through the destructor.
    const NamesKept kept(instrument);
    instrument.SetObservationNames(settings.collection, settings.group, instrument.GetTargetName());
    // An emptied field keeps the name given to the constructor or to an earlier import.
    if (!settings.firstTarget.isEmpty())
        firstTargetName = settings.firstTarget;
    // Nothing is sent until the whole file has been read, so a failed or stopped reading leaves
    // the instrument without any of its points.
    if (!ReadFile(*path) || !SendPoints(instrument, *path))
        return false;
    if (settings.writeCartesian)
        WriteCartesianFile();
    return true;
}
