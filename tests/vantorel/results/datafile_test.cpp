// The polar data import: a line under each preset and unit, the file's
// running names, the settings dialog's preview, the Cartesian file byte for
// byte, and the whole import to the host emulator with its stop.
#include "framework/ui/dialogscript.h"
#include "framework/ui/filedialog.h"
#include "support/dialogdriver.h"
#include "ulvo/ulvoprogress.h"
#include "vantorel/app/mainwindowtestkit.h"
#include "vantorel/results/datafile.h"
#include "vantorel/results/dtkrdataimportsettings.h"
#include "vantorel/results/polarlinescan.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

using namespace apptest;

namespace {

// Points hold their distance in inches while most test lines give metres, so a line's 5 becomes 5
// * 39.37007874015748 = 196.8503937007874.
constexpr double kInchesPerMetre = 39.37007874015748;
constexpr int kAsciiImportCommand = 32799;

// The test's own three answers for a line. Whatever the reader returns besides Point and Skip
// counts as kFail.
enum Outcome { kPoint, kSkip, kFail };

// One row of the table below. Rows are filled by position, so a new field belongs at the end, with
// a default; put in the middle it would shift the values of the rows. The defaults let a skipped
// line stop after its outcome, and stand for metres, degrees, counter-clockwise azimuths and
// zenith angles.
struct LineCase {
    const char* what;
    int preset;
    // Only a pointer: the rows with long names point into the byte arrays defined above the table,
    // so those arrays have to live as long as the tests run.
    const char* line;
    Outcome outcome;
    double distance = 0.0; // inches
    double horizontal = 0.0;
    double vertical = 0.0;
    const char* name = "";
    int distanceUnit = 2;
    int angleUnit = 0;
    bool clockwise = false;
    bool elevation = false;
};

class DataFileLine : public ::testing::TestWithParam<LineCase> {};

// Runs one row through ReadLine alone, with no file involved. The preset and units are set after
// construction, while the two angle conventions go in through the constructor.
TEST_P(DataFileLine, GivesItsPointNameOrSkip) {
    const LineCase& c = GetParam();
    DataFile file(QStringLiteral("T1"), c.clockwise, c.elevation);
    file.presetIndex = c.preset;
    file.distanceUnit = c.distanceUnit;
    file.angleUnit = c.angleUnit;
    Vector point;
    QString name;
    const DataFile::Line read = file.ReadLine(QString::fromUtf8(c.line), point, name);
    const Outcome outcome = read == DataFile::Line::Point  ? kPoint
                            : read == DataFile::Line::Skip ? kSkip
                                                           : kFail;
    // Stops here on a wrong outcome, since comparing the values of a line that was read
    // differently would only add noise.
    ASSERT_EQ(outcome, c.outcome) << c.what;
    // For a skipped or refused line nothing is expected of the point or the name, so callers
    // should not rely on either.
    if (outcome != kPoint)
        return;
    // The point is still polar: x is the distance in inches, y the horizontal and z the vertical
    // angle, both in degrees whatever unit the line used.
    EXPECT_DOUBLE_EQ(point.x, c.distance) << c.what;
    EXPECT_DOUBLE_EQ(point.y, c.horizontal) << c.what;
    EXPECT_DOUBLE_EQ(point.z, c.vertical) << c.what;
    EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.what;
}

// The two lengths sit on either side of the limit: 299 characters still make a name, 300 do not.
// These four arrays must stay in this order and above the table, because objects in one source
// file are initialised from top to bottom and each line is built from its name.
const QByteArray kLongName(300, 'N');
const QByteArray kLongestName(299, 'N');
const QByteArray kLongNameLine = kLongName + " 10 20 5";
const QByteArray kLongestNameLine = kLongestName + " 10 20 5";

// Presets 0 and 2 start with a name, 1 and 3 do not; 2 and 3 put the distance before the angles.
// Angles are converted to degrees first: 100 gons * 0.9 = 90, and 1600 mils * 360 / 6400 = 90.
// Then the conventions apply: a clockwise 30 becomes -30, and an elevation of 10 becomes a zenith
// angle of 90 - 10 = 80. Angle units 1 and 5 are refused, but only for a line that would otherwise
// be read, so a comment line is still skipped under them.
const LineCase kLineCases[] = {
    {"commas under preset 0", 0, "P1,10,20,5", kPoint, 196.8503937007874, 10, 20, "P1"},
    {"preset 2 puts the distance first", 2, "P1 5 10 20", kPoint, 196.8503937007874, 10, 20, "P1"},
    {"preset 1 has no name", 1, "10\t20\t5", kPoint, 196.8503937007874, 10, 20},
    {"preset 3 has no name", 3, "5 10 20", kPoint, 196.8503937007874, 10, 20},
    {"a number sign is a name", 0, "# 1 2 3", kPoint, 3 * kInchesPerMetre, 1, 2, "#"},
    {"a number sign is a name under preset 2", 2, "# 3 1 2", kPoint, 3 * kInchesPerMetre, 1, 2,
     "#"},
    {"a number sign converts nothing", 1, "# 1 2 3", kSkip},
    {"a number sign converts nothing under preset 3", 3, "# 1 2 3", kSkip},
    {"a slash anywhere is a comment", 1, "1 2 3 /", kSkip},
    {"a slash anywhere is a comment under preset 0", 0, "P 1 2 3/", kSkip},
    {"an ampersand is a comment", 3, "&1 2 3", kSkip},
    {"an empty line", 0, "", kSkip},
    {"a blank line", 1, "  \t ", kSkip},
    {"a header line", 0, "Name H V D", kSkip},
    {"too few fields", 0, "P1 10 20", kSkip},
    {"trailing text is left unread", 1, "10 20 5 extra", kPoint, 196.8503937007874, 10, 20},
    {"a number ends where its digits end", 0, "P1 10 20 5m", kPoint, 196.8503937007874, 10, 20,
     "P1"},
    {"text inside the numbers stops the count", 0, "P1 10x 20 5", kSkip},
    {"exponents", 3, "5e0 1.0E1 2e+1", kPoint, 196.8503937007874, 10, 20},
    {"a name of 300 characters fits no preset", 0, kLongNameLine.constData(), kSkip},
    {"a name of 299 characters is read", 0, kLongestNameLine.constData(), kPoint, 196.8503937007874,
     10, 20, kLongestName.constData()},
    {"feet", 0, "P 0 90 1", kPoint, 12.0, 0, 90, "P", 0},
    {"inches", 0, "P 0 90 1", kPoint, 1.0, 0, 90, "P", 1},
    {"centimetres", 0, "P 0 90 100", kPoint, kInchesPerMetre, 0, 90, "P", 3},
    {"millimetres", 0, "P 0 90 1000", kPoint, kInchesPerMetre, 0, 90, "P", 4},
    {"radians", 0, "P 1 0.5 1", kPoint, kInchesPerMetre, 57.29577951308232, 28.64788975654116, "P",
     2, 2},
    {"gons", 0, "P 100 50 1", kPoint, kInchesPerMetre, 90, 45, "P", 2, 3},
    {"mils", 0, "P 1600 800 1", kPoint, kInchesPerMetre, 90, 45, "P", 2, 4},
    {"dms is refused", 0, "P 10 20 5", kFail, 0, 0, 0, "", 2, 1},
    {"arc seconds are refused", 1, "10 20 5", kFail, 0, 0, 0, "", 2, 5},
    {"a refused unit still skips a comment", 0, "/ 10 20 5", kSkip, 0, 0, 0, "", 2, 1},
    {"clockwise", 0, "P 30 10 1", kPoint, kInchesPerMetre, -30, 10, "P", 2, 0, true},
    {"elevation", 0, "P 30 10 1", kPoint, kInchesPerMetre, 30, 80, "P", 2, 0, false, true},
    {"a preset outside the list", 4, "P 1 2 3", kFail},
};

// Each row becomes a test of its own, told apart by its index; the row's text appears in the
// failure message, which is why the checks print it.
INSTANTIATE_TEST_SUITE_P(PresetsAndUnits, DataFileLine, ::testing::ValuesIn(kLineCases));

// A file of the folder holding the text; its path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    // An EXPECT and not an ASSERT, because an ASSERT returns without a value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is opened without text translation, so the bytes land as given and a test can
    // choose its own line ends.
    file.write(text);
    // The local QFile closes as the function returns, which flushes the text before the caller
    // opens the path.
    return path;
}

// Each test gets a fresh folder that is removed with the fixture, so the tests can reuse names
// such as a.txt.
class PolarFiles : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& text) {
        return WriteFile(dir, name, text);
    }
    // Numbers the lines in their first field so that a list of them shows which were taken:
    // Lines(2) gives "1 10 20" and "2 10 20", each with a line feed.
    static QByteArray Lines(int count) {
        QByteArray text;
        for (int i = 1; i <= count; ++i)
            text += QByteArray::number(i) + " 10 20\n";
        return text;
    }

    QTemporaryDir dir;
};

// The skipped header uses up no name, so three points get three consecutive names. Counting treats
// the trailing digits as a number, taking Pt9 to Pt10. The first line ends in CR LF and the others
// in LF, and both are read.
TEST_F(PolarFiles, NamesCountUpFromTheFirstTargetUnderThreeFieldPresets) {
    DataFile file(QStringLiteral("Pt9"), false, false);
    file.presetIndex = 3;
    ASSERT_TRUE(file.ReadFile(Write(QStringLiteral("a.txt"), "5 1 2\r\nheader\n5 3 4\n7 5 6\n")));
    EXPECT_EQ(file.names,
              (QStringList{QStringLiteral("Pt9"), QStringLiteral("Pt10"), QStringLiteral("Pt11")}));
    ASSERT_EQ(file.points.GetSize(), 3);
    // The third point comes from "7 5 6": under preset 3 the 7 is the distance in metres and the 6
    // the vertical angle.
    EXPECT_DOUBLE_EQ(file.points[2].x, 7 * kInchesPerMetre);
    EXPECT_DOUBLE_EQ(file.points[2].z, 6);
}

// The preset is left at its default, which reads a name first. The names then come from the lines,
// and the Pt9 given to the constructor appears nowhere.
TEST_F(PolarFiles, FourFieldPresetsTakeEachLinesName) {
    DataFile file(QStringLiteral("Pt9"), false, false);
    ASSERT_TRUE(file.ReadFile(Write(QStringLiteral("a.txt"), "A 1 2 5\nB 3 4 5\n")));
    EXPECT_EQ(file.names, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

// Angle unit 1 cannot be converted. The header is passed over, then the first line with enough
// fields makes the whole reading fail, with no point stored.
TEST_F(PolarFiles, DmsEndsTheReadingAtTheFirstFittingLine) {
    DataFile file(QStringLiteral("Pt1"), false, false);
    file.angleUnit = 1;
    EXPECT_FALSE(file.ReadFile(Write(QStringLiteral("a.txt"), "header\nA 1 2 5\n")));
    EXPECT_EQ(file.points.GetSize(), 0);
    // With no fitting line the reading ends well.
    EXPECT_TRUE(file.ReadFile(Write(QStringLiteral("b.txt"), "header\n")));
}

// Having no points is not an error; failing to open the file is. A caller that needs points has to
// check their number itself.
TEST_F(PolarFiles, AnEmptyFileReadsAndAMissingOneDoesNot) {
    DataFile file(QStringLiteral("Pt1"), false, false);
    EXPECT_TRUE(file.ReadFile(Write(QStringLiteral("empty.txt"), QByteArray())));
    EXPECT_FALSE(file.ReadFile(QDir(dir.path()).filePath(QStringLiteral("missing.txt"))));
}

// Vertical angles count from the zenith. A, at horizontal 0 and vertical 90, lies on the x axis at
// 1 m = 39.370079 inches; B, at vertical 0, points straight up, so its 2 m appear as z =
// 78.740157. Values carry six decimals, and the last line has its line end too.
TEST_F(PolarFiles, TheCartesianTextEndsEachLineWithCrLf) {
    DataFile named(QStringLiteral("Pt1"), false, false);
    ASSERT_TRUE(named.ReadFile(Write(QStringLiteral("a.txt"), "A 0 90 1\nB 90 0 2\n")));
    EXPECT_EQ(named.CartesianText(),
              QByteArray("A 39.370079 0.000000 0.000000\r\nB 0.000000 0.000000 78.740157\r\n"));
    DataFile unnamed(QStringLiteral("Pt1"), false, false);
    // A preset without a name column gives a Cartesian text without one. Horizontal 90 and
    // vertical 90 put the point on the y axis.
    unnamed.presetIndex = 1;
    ASSERT_TRUE(unnamed.ReadFile(Write(QStringLiteral("b.txt"), "90 90 1\n")));
    EXPECT_EQ(unnamed.CartesianText(), QByteArray("0.000000 39.370079 0.000000\r\n"));
}

// What the open dialog showed, copied out so that the checks can run after it has closed. The -1
// matches a combo box with no selection.
struct PreviewSeen {
    QStringList lines;
    QStringList formats;
    int format = -1;
    int distanceUnit = -1;
    int angleUnit = -1;
    QString comments;
};

PreviewSeen OpenSettings(const QString& path) {
    DataFile file(QStringLiteral("Pt1"), false, false);
    // Set away from 0 on purpose: the preview test then shows that the dialog opens on the first
    // preset and not on the one the file object holds.
    file.presetIndex = 2;
    DTkrDataImportSettings settings(&file, path);
    // The dialog gets its comment characters from the caller, and they have to be there before it
    // opens to appear in its field.
    settings.commentCharacters = file.commentCharacters;
    PreviewSeen seen;
    RunModalWithScript(settings, [&](DTkrDataImportSettings& shown) {
        // The cast is unchecked and relies on this control being a list widget; changing the
        // control's kind means changing this line.
        auto* list =
            static_cast<QListWidget*>(shown.GetDlgItem(DTkrDataImportSettings::IDC_PREVIEW));
        for (int i = 0; i < list->count(); ++i)
            seen.lines << list->item(i)->text();
        for (int i = 0; i < shown.ComboGetCount(DTkrDataImportSettings::IDC_FORMAT); ++i)
            seen.formats << shown.ComboGetLBText(DTkrDataImportSettings::IDC_FORMAT, i);
        seen.format = shown.ComboGetCurSel(DTkrDataImportSettings::IDC_FORMAT);
        seen.distanceUnit = shown.ComboGetCurSel(DTkrDataImportSettings::IDC_DISTANCE_UNITS);
        seen.angleUnit = shown.ComboGetCurSel(DTkrDataImportSettings::IDC_ANGLE_UNITS);
        seen.comments = shown.GetDlgItemText(DTkrDataImportSettings::IDC_COMMENT_CHARACTERS);
        // The script has to close the dialog itself, as the modal run lasts until then. All values
        // are read before the click.
        shown.ClickButton(IDOK);
    });
    return seen;
}

// The counts surround the limit of ten. Three lines give 3 rows; ten and eleven both give 10 + 3 =
// 13 rows.
TEST_F(PolarFiles, TheSettingsPreviewTenLinesThenThreeDots) {
    for (const int count : {3, 10, 11}) {
        const PreviewSeen seen =
            OpenSettings(Write(QStringLiteral("lines%1.txt").arg(count), Lines(count)));
        QStringList expected;
        for (int i = 1; i <= std::min(count, 10); ++i)
            expected << QStringLiteral("%1 10 20").arg(i);
        // The dots appear from ten lines on, even when the file holds exactly ten and nothing is
        // left out.
        if (count >= 10)
            expected << QStringLiteral(".") << QStringLiteral(".") << QStringLiteral(".");
        EXPECT_EQ(seen.lines, expected) << count;
        // The position in this list is the preset number used in reading, so the order here has to
        // agree with the rows of the line table.
        EXPECT_EQ(seen.formats, (QStringList{QStringLiteral("Name Horiz. Vert. Dist."),
                                             QStringLiteral("Horiz. Vert. Dist."),
                                             QStringLiteral("Name Dist. Horiz. Vert."),
                                             QStringLiteral("Dist. Horiz. Vert.")}));
        // Always the first preset, metres and degrees.
        EXPECT_EQ(seen.format, 0);
        EXPECT_EQ(seen.distanceUnit, 2);
        EXPECT_EQ(seen.angleUnit, 0);
        EXPECT_EQ(seen.comments, QStringLiteral("/*'&"));
    }
}

// With no line to preview, the dialog does not fill its combo boxes either, so the distance unit
// has no selection.
TEST_F(PolarFiles, AnEmptyFileLeavesTheListsEmpty) {
    const PreviewSeen seen = OpenSettings(Write(QStringLiteral("empty.txt"), QByteArray()));
    EXPECT_TRUE(seen.lines.isEmpty());
    EXPECT_TRUE(seen.formats.isEmpty());
    EXPECT_EQ(seen.distanceUnit, -1);
}

// The count includes the name: a full line gives 4. It is 0 when the name is too long to accept,
// and -1 when the line is empty, so the two cases stay distinct.
TEST(PolarLineScan, NamesOfAnyLengthAreReadWithoutAFixedBuffer) {
    const QString name(100000, QLatin1Char('x'));
    const PolarLineFields fields = PolarLineScan::Scan(name + QStringLiteral(" 1 2 3"), true);
    // Read whole, then found too long for a name.
    EXPECT_EQ(fields.name.size(), name.size());
    EXPECT_EQ(fields.count, 0);
    EXPECT_EQ(PolarLineScan::Scan(QString(), true).count, -1);
    // Letters outside ASCII belong to a name like any others.
    EXPECT_EQ(PolarLineScan::Scan(QStringLiteral("\xe9t\xe9 1 2 3"), true).count, 4);
}

class PolarImportTest : public MainWindowTest {
protected:
    QString Write(const QString& name, const QByteArray& text) {
        return WriteFile(files, name, text);
    }
    // The settings dialog takes the preset (by its position) and the
    // Cartesian tick, and confirms.
    static DialogScript Settings(int preset, bool cartesian, const QString& group = QString()) {
        // The script runs later, when the dialog opens, so it captures by value; references to the
        // parameters would dangle by then.
        return DialogScript(DTkrDataImportSettings::IDD, [=](Dialog& shown) {
            shown.SelectComboItem(DTkrDataImportSettings::IDC_FORMAT, preset);
            shown.CheckDlgButton(DTkrDataImportSettings::IDC_WRITE_CARTESIAN, cartesian ? 1 : 0);
            // An empty group leaves the dialog's own suggestion in place, which the first import
            // test relies on to see the file's name as the group.
            if (!group.isEmpty())
                shown.SetDlgItemText(DTkrDataImportSettings::IDC_GROUP, group);
            shown.ClickButton(IDOK);
        });
    }
    // A field that is absent from the packet gives an empty string, so a comparison with a real
    // name fails plainly.
    static QString Field(const QJsonObject& packet, const char* name) {
        return packet.value(QString::fromLatin1(name)).toString();
    }

    QTemporaryDir files;
};

TEST_F(PolarImportTest, ThePointsReachTheHostWithTheirNamesAndTheNote) {
    RunProgram({}, [&](CVantorelDlg& window) {
        const QString path =
            Write(QStringLiteral("survey.txt"), "A1 10 20 5\nskip me\nA2 30 40 6\n");
        const QString xyz = QDir(files.path()).filePath(QStringLiteral("xyz.txt"));
        QList<FileDialogRequest> requests;
        // One script answers both file dialogs: the request to open gets the survey, the request
        // to save gets the Cartesian file's path.
        FileDialogScript fileDialogs([&](const FileDialogRequest& request) {
            requests << request;
            return std::optional<QString>(request.open ? path : xyz);
        });
        DialogScript settings = Settings(0, true);
        // Recognisable names, set before the import so that the checks below can tell whether it
        // put them back.
        Tracker().SetObservationNames(QStringLiteral("Coll"), QStringLiteral("Grp"),
                                      QStringLiteral("T7"));
        Tracker().SetImportOptions(false, false);
        // Counts the measurements already sent, so that only those after this number are taken as
        // the import's.
        const int before = int(host->Sent(QStringLiteral("VXIPMeasurement")).size());
        EXPECT_TRUE(window.RunCommand(kAsciiImportCommand));
        // The packets reach the host through the event loop, so the test has to keep it running
        // until both have arrived.
        ASSERT_TRUE(PumpUntil(
            [&] { return host->Sent(QStringLiteral("VXIPMeasurement")).size() >= before + 2; }));
        const QList<QJsonObject> points = host->Sent(QStringLiteral("VXIPMeasurement")).mid(before);
        // Three lines but two packets: "skip me" has too few fields and sends nothing.
        ASSERT_EQ(points.size(), 2);
        EXPECT_EQ(Field(points[0], "pointName"), QStringLiteral("A1"));
        EXPECT_EQ(Field(points[1], "pointName"), QStringLiteral("A2"));
        // The group is the file's name without its folder, while the collection stays the one set
        // before. The note further down carries the full path.
        EXPECT_EQ(Field(points[0], "group"), QStringLiteral("survey.txt"));
        EXPECT_EQ(Field(points[0], "collection"), QStringLiteral("Coll"));
        const QJsonArray data = points[0].value(QStringLiteral("data")).toArray();
        ASSERT_EQ(data.size(), 1);
        EXPECT_DOUBLE_EQ(data[0].toObject().value(QStringLiteral("distance")).toDouble(),
                         196.8503937007874);
        QStringList notes;
        for (const QJsonValue& line : points[0].value(QStringLiteral("notes")).toArray())
            notes << line.toString();
        EXPECT_TRUE(notes.contains(QStringLiteral("Imported from file ") + path))
            << notes.join(QLatin1Char('|')).toStdString();
        // The names are as before.
        EXPECT_EQ(Tracker().GetCollectionName(), QStringLiteral("Coll"));
        EXPECT_EQ(Tracker().GetGroupName(), QStringLiteral("Grp"));
        EXPECT_EQ(Tracker().GetTargetName(), QStringLiteral("T7"));
        // The Cartesian file, byte for byte.
        QFile written(xyz);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // Reads the same file with the same settings to get the expected bytes; the exact format
        // is pinned by the Cartesian text test above.
        DataFile expected(QStringLiteral("T7"), false, false);
        ASSERT_TRUE(expected.ReadFile(path));
        EXPECT_EQ(written.readAll(), expected.CartesianText());
        // Two requests in a fixed order: the polar file to open first, then the Cartesian file to
        // save, asked for because the tick was set.
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[0].title, QStringLiteral("Select Polar Data File"));
        EXPECT_EQ(requests[0].filter,
                  QStringLiteral("ASCII Polar Data (*.txt)|*.txt|All Files (*.*)|*.*||"));
        EXPECT_EQ(requests[0].defaultExtension, QStringLiteral("txt"));
        EXPECT_EQ(requests[1].title, QStringLiteral("Set XYZ Data File"));
        EXPECT_FALSE(requests[1].open);
    });
}

TEST_F(PolarImportTest, TheAngleConventionsAreKeptForTheNextImport) {
    RunProgram({}, [&](CVantorelDlg& window) {
        const QString path = Write(QStringLiteral("p.txt"), "A1 10 20 5\n");
        FileDialogScript fileDialogs(
            [&](const FileDialogRequest&) { return std::optional<QString>(path); });
        DialogScript settings(DTkrDataImportSettings::IDD, [](Dialog& shown) {
            // The dialog opens with the stored options: the clockwise one set below shows as
            // ticked.
            EXPECT_EQ(shown.IsDlgButtonChecked(DTkrDataImportSettings::IDC_AZIMUTH_CW), 1);
            // Moves the choice within the radio group from zenith to elevation; the first two
            // arguments are the group's ends, the third the button to check.
            shown.CheckRadioButton(DTkrDataImportSettings::IDC_ZENITH,
                                   DTkrDataImportSettings::IDC_ELEVATION,
                                   DTkrDataImportSettings::IDC_ELEVATION);
            shown.ClickButton(IDOK);
        });
        Tracker().SetImportOptions(true, false);
        EXPECT_TRUE(window.RunCommand(kAsciiImportCommand));
        // Option 0 is the clockwise azimuth, kept from before; option 1 is the elevation, which
        // was off and now holds the dialog's choice.
        EXPECT_TRUE(Tracker().GetImportOption(0));
        EXPECT_TRUE(Tracker().GetImportOption(1));
    });
}

TEST_F(PolarImportTest, AStopMidWayAnswersFalseAndPutsTheNamesBack) {
    RunProgram({}, [&](CVantorelDlg& window) {
        const QString path = Write(QStringLiteral("p.txt"), "P1 1 2 3\nP2 1 2 3\nP3 1 2 3\n"
                                                            "P4 1 2 3\nP5 1 2 3\n");
        FileDialogScript fileDialogs(
            [&](const FileDialogRequest&) { return std::optional<QString>(path); });
        DialogScript settings = Settings(0, false, QStringLiteral("Imported"));
        // The sending window is the second progress window; the operator
        // stops it once the second point has gone and the name has counted
        // on to the third.
        QList<QPointer<Dialog>> progress;
        DialogScript windows(UlvoProgress::IDD, [&](Dialog& shown) { progress << &shown; });
        auto* target = qobject_cast<QLineEdit*>(window.GetDlgItem(CVantorelDlg::IDC_TARGET));
        ASSERT_NE(target, nullptr);
        // The target field serves as the clock: its text changes as the names advance, so P3 means
        // that P1 and P2 have gone.
        const QMetaObject::Connection stopper =
            QObject::connect(target, &QLineEdit::textChanged, [&](const QString& text) {
                if (text == QStringLiteral("P3") && progress.size() == 2 && progress[1])
                    progress[1]->ClickButton(UlvoProgress::IDC_STOP);
            });
        Tracker().SetObservationNames(QStringLiteral("Coll"), QStringLiteral("Grp"),
                                      QStringLiteral("T7"));
        const int before = int(host->Sent(QStringLiteral("VXIPMeasurement")).size());
        DataFile file(QStringLiteral("T7"), false, false);
        // Called directly and not through the menu command, because the test needs the import's
        // own answer.
        EXPECT_FALSE(file.Import(Tracker()));
        // The slot refers to locals of this test, so it must not outlive them.
        QObject::disconnect(stopper);
        PumpUntil(
            [&] { return host->Sent(QStringLiteral("VXIPMeasurement")).size() >= before + 2; });
        const QList<QJsonObject> points = host->Sent(QStringLiteral("VXIPMeasurement")).mid(before);
        // Exactly two of the five points: P3 was already named when the stop came, but not sent.
        ASSERT_EQ(points.size(), 2);
        EXPECT_EQ(Field(points[1], "pointName"), QStringLiteral("P2"));
        EXPECT_EQ(Field(points[1], "group"), QStringLiteral("Imported"));
        // The import had moved the group to Imported and the target on to P3; both are back, and
        // the window's field agrees with the tracker.
        EXPECT_EQ(Tracker().GetCollectionName(), QStringLiteral("Coll"));
        EXPECT_EQ(Tracker().GetGroupName(), QStringLiteral("Grp"));
        EXPECT_EQ(Tracker().GetTargetName(), QStringLiteral("T7"));
        EXPECT_EQ(window.GetDlgItemText(CVantorelDlg::IDC_TARGET), QStringLiteral("T7"));
    });
}

TEST_F(PolarImportTest, CancellingTheFileOrTheSettingsSendsNothing) {
    RunProgram({}, [&](CVantorelDlg&) {
        const QString path = Write(QStringLiteral("p.txt"), "P1 1 2 3\n");
        // The file script holds this by reference, so setting it to true changes the answer from
        // cancelled to a chosen path for the second import.
        bool answer = false;
        FileDialogScript fileDialogs([&](const FileDialogRequest&) {
            return answer ? std::optional<QString>(path) : std::nullopt;
        });
        DialogScript settings(DTkrDataImportSettings::IDD,
                              [](Dialog& shown) { shown.ClickButton(IDCANCEL); });
        const int before = int(host->Sent(QStringLiteral("VXIPMeasurement")).size());
        DataFile file(QStringLiteral("T7"), false, false);
        EXPECT_FALSE(file.Import(Tracker()));
        answer = true;
        EXPECT_FALSE(file.Import(Tracker()));
        // One run after two imports shows that cancelling the file dialog ends the import before
        // the settings open, and that the second import got as far as the settings.
        EXPECT_EQ(settings.Runs(), 1);
        EXPECT_EQ(host->Sent(QStringLiteral("VXIPMeasurement")).size(), before);
    });
}

} // namespace
