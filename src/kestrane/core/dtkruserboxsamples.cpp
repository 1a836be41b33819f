#include "kestrane/core/dtkruserboxsamples.h"

#include "framework/ui/messagebox.h"
#include "framework/ui/sharedicons.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/ubmessenger.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/trafficlight.h"
#include "ulvo/ulvolang.h"

#include <QFile>
#include <QIcon>
#include <QPushButton>

namespace {

const QString kAppIcon = QStringLiteral(":/icons/128.png");

// The sample drives: 2 in search radius, 10 s ADM time-out.
constexpr double kSearchRadius = 2.0;
constexpr long kSearchTimeOut = 10;

} // namespace

const Vector DTkrUserBoxSamples::kTarget(92.5, 56.4525, -39.2468);

DTkrUserBoxSamples::DTkrUserBoxSamples(QWidget* parent)
    : Dialog(IDD, parent), m_trafficLight(new SmallTrafficLightStaticCtrl),
      m_userBox(std::make_unique<TkrUserBox>()) {
    SetPersistKey(QStringLiteral("kestrane_ubsamplesdlg"));
    SetWindowText(QStringLiteral("TkrUserBox Samples"));
    m_userBox->GetMessenger()->InitSmallTrafficLight(m_trafficLight);

    TkrUserBox& box = *m_userBox;
    AddSample(IDC_SIM, QStringLiteral("Make a Wrapper, establish SIM"), 0, 0,
              [&box] { box.SetTrackerType(kTypeSimulator); });
    AddSample(IDC_API, QStringLiteral("Make a Wrapper, establish API"), 0, 1,
              [&box] { box.SetTrackerType(kTypeApi); });
    AddSample(IDC_START_TRACKER, QStringLiteral("Start Tracker"), 1, 0,
              [&box] { box.StartTracker(); });
    AddSample(IDC_HOME, QStringLiteral("Home"), 1, 1, [&box] { box.Home(0.0); });
    AddSample(IDC_ADM_DRIVE, QStringLiteral("ADM Drive (point, search, lock)"), 2, 0, [&box] {
        TkrProcessEndState endState;
        box.ADMGoToSearchLock(endState, kTarget, kSearchRadius, kSearchTimeOut, false);
    });
    AddSample(IDC_REMOTE, QStringLiteral("Remote (IFM point, lock)"), 2, 1, [&box] {
        TkrProcessEndState endState;
        box.IFMGoToLock(endState, kTarget);
    });
    AddSample(IDC_POINT, QStringLiteral("Point (no lock)"), 3, 0, [&box] {
        TkrProcessEndState endState;
        box.PointAt(endState, kTarget, false);
    });
    AddSample(IDC_JOG, QStringLiteral("Jog (polar call)"), 3, 1,
              [&box] { box.Jog(Vector(2.0, 0.5, 0.5), true, false, true, false); });
    AddSample(IDC_CAMERA, QStringLiteral("Camera"), 4, 0, [&box] { box.PopCameraView(); });
    AddSample(IDC_CHANGE_FACE, QStringLiteral("Change Face"), 4, 1, [&box] { box.ChangeFace(); });
    AddSample(IDC_READ_WEATHER, QStringLiteral("Read Weather"), 5, 0, [this] { OnReadWeather(); });
    AddSample(IDC_AUTO_IFM, QStringLiteral("Auto IFM"), 5, 1, [&box] { box.AutoIFM(); });
    AddSample(IDC_MEASURE, QStringLiteral("Measure"), 6, 0, [this] { OnMeasure(); });
    AddSample(IDC_POLL, QStringLiteral("Poll Values (polar, can be angles only)"), 6, 1,
              [this] { OnPoll(); });
    AddSample(IDC_GET_STATUS, QStringLiteral("Get Status"), 7, 0, [this] { OnGetStatus(); });
    AddSample(IDC_GET_SYSTEM_INFO, QStringLiteral("Get System Info"), 7, 1,
              [this] { OnGetSysInfo(); });
    AddSample(IDC_STOP, QStringLiteral("Stop"), 8, 0, [&box] {
        Tell(box.Stop(false) ? QStringLiteral("TkrUserBox::Stop, succeeded")
                             : QStringLiteral("TkrUserBox::Stop, failed"));
    });
    AddSample(IDC_IS_STARTED, QStringLiteral("Is Started"), 8, 1, [&box] {
        Tell(box.IsStarted() ? QStringLiteral("Tracker HAS been Started")
                             : QStringLiteral("Tracker HAS NOT been Started"));
    });
    AddSample(IDC_IS_STOPPED, QStringLiteral("Is Stopped"), 9, 0, [&box] {
        Tell(box.IsBusy() ? QStringLiteral("Tracker IS Busy")
                          : QStringLiteral("Tracker IS NOT Busy"));
    });
    AddSample(IDC_CHANGE_LANGUAGE, QStringLiteral("Change Language"), 9, 1,
              [this] { UlvoLang.ChangeLanguage(this); });
    AddSample(IDC_LANGUAGE_TEST, QStringLiteral("Language Test Mode OFF"), 10, 0,
              [this] { OnLanguageTest(); });
    m_languageTest = static_cast<QPushButton*>(GetDlgItem(IDC_LANGUAGE_TEST));
    // Kept for the layout the operators know; it opens nothing.
    AddSample(IDC_MODELESS_TEST, QStringLiteral("Pop Modeless test dlg"), 10, 1, [] {});

    addControl(IDC_TRAFFIC_LIGHT, m_trafficLight, Place{11, 0});
    connect(m_trafficLight, &TrafficLightStaticCtrl::clicked, this,
            [] { Tell(QStringLiteral("Small traffic light clicked.")); });

    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

DTkrUserBoxSamples::~DTkrUserBoxSamples() = default;

void DTkrUserBoxSamples::AddSample(int id, const QString& caption, int row, int column,
                                   std::function<void()> action) {
    addButton(id, caption, Place{row, column});
    OnCommand(id, std::move(action));
}

bool DTkrUserBoxSamples::OnInitDialog() {
    Dialog::OnInitDialog();
    if (QFile::exists(kAppIcon))
        setWindowIcon(SharedIcons::FromFile(kAppIcon));
    UlvoLang.Translate(this, 1);
    return true;
}

void DTkrUserBoxSamples::Tell(const QString& text) {
    MessageBox(text, QString(), MB_OK);
}

void DTkrUserBoxSamples::OnReadWeather() {
    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    QString source;
    m_userBox->ReadWeather(temperature, pressure, humidity, source);
    Tell(QString::asprintf(
        "Asked for Weather, got...\n temp=%f,\n press=%f,\n humidity=%f\n source=%s", temperature,
        pressure, humidity, qUtf8Printable(source)));
}

void DTkrUserBoxSamples::OnMeasure() {
    TkrProcessEndState endState;
    Vector xyz, dhv, backXyz, backDhv;
    double rms = 0.0;
    double backRms = 0.0;
    int count = 0;
    int backCount = 0;
    if (!m_userBox->MeasureDiscretePt(endState, xyz, dhv, rms, count, backXyz, backDhv, backRms,
                                      backCount, 100, 50.0, false, false, 1, 20.0, false, 3.0,
                                      false, false, 0.0, true)) {
        Tell(
            QString::asprintf("Measurement FAILED, ProcessEndState = %d", endState.ProcessEndCode));
        return;
    }
    Tell(MeasurementMessage(xyz, rms, endState.ProcessEndCode));
}

QString DTkrUserBoxSamples::MeasurementMessage(const Vector& xyz, double rmsMetres, int endCode) {
    // The point is inches already.
    return QString::asprintf(
        "Got a measurement, x=%f, y=%f, z=%f,  rmsErr=%f INCHES, ProcessEndState = %d", xyz.x,
        xyz.y, xyz.z, rmsMetres * Units::LocalToInches, endCode);
}

void DTkrUserBoxSamples::OnPoll() {
    Vector position;
    if (!m_userBox->PollPosition(position, true)) {
        Tell(QStringLiteral("PollPosition FAILED"));
        return;
    }
    Tell(QString::asprintf("PollPosition, got...\n %f,\n %f,\n %f", position.x, position.y,
                           position.z));
}

void DTkrUserBoxSamples::OnGetStatus() {
    QStringList lines;
    m_userBox->GetStatus(lines, false);
    QString text = QStringLiteral("Asked for status, got...\n");
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    Tell(text);
}

void DTkrUserBoxSamples::OnGetSysInfo() {
    QStringList lines;
    m_userBox->GetSysInfo(lines);
    QString text = QStringLiteral("Asked for system information, got...\n");
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    Tell(text);
}

void DTkrUserBoxSamples::OnLanguageTest() {
    UlvoLang.SetTestMode(!UlvoLang.IsTestMode());
    m_languageTest->setText(UlvoLang.IsTestMode()
                                ? UlvoLang.Translate(QStringLiteral("Language Test Mode ON"))
                                : UlvoLang.Translate(QStringLiteral("Language Test Mode OFF")));
}

void UBSamples::PopDlg() {
    DTkrUserBoxSamples dialog;
    DlgFontCode::PreModalWithFont(&dialog);
    dialog.DoModal();
}
