#include "kestrane/core/weatherdeltasdlg.h"

#include "kestrane/base/units.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/devices/tkrweatherparams.h"
#include "ulvo/ulvolang.h"

#include <QDateTime>
#include <QHeaderView>
#include <algorithm>

namespace {

enum Row { kSource, kTime, kTemperature, kPressure, kHumidity, kRows };
enum Column { kLabel, kInitial, kCurrent, kDelta, kUnits };
constexpr int kColumnWidth = 80;
const QString kNoTime = QStringLiteral("--:--:--");

QString Fixed(double value) {
    return QString::asprintf("%.*f", WeatherDeltasDlg::kDecimals, value);
}

double Temperature(const WeatherMan& w) {
    return Units::GetTempinDisplayUnits(w.GetTemperature());
}

double Pressure(const WeatherMan& w) {
    return w.GetPressure() / Units::MmHgPerUnit(Units::pressunit);
}

double Humidity(const WeatherMan& w) {
    return w.GetHumidity();
}

// Switches the list's drawing back on however the refill ends.
class RedrawOff {
public:
    explicit RedrawOff(FancyList* list) : m_list(list) { m_list->SetRedraw(false); }
    ~RedrawOff() { m_list->SetRedraw(true); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    FancyList* m_list;
};

} // namespace

WDList::WDList(QWidget* parent) : FancyList(parent) {}

void WDList::SetReadings(const WeatherMan& initial, const WeatherMan& current) {
    m_initial = initial;
    m_current = current;
}

bool WDList::GetItemCustomDrawSpecs(int row, int column, QColor& text, QColor& background, QFont&) {
    if (row < 0 || row >= kRows)
        return false;
    text = Qt::black;
    background = Qt::white;
    if (column != kInitialColumn && column != kCurrentColumn)
        return true;
    const WeatherMan& reading = column == kInitialColumn ? m_initial : m_current;
    bool valid = true;
    switch (row) {
    case kTemperature:
        valid = reading.ValidTemperature();
        break;
    case kPressure:
        valid = reading.ValidPressure();
        break;
    case kHumidity:
        valid = reading.ValidHumidity();
        break;
    default:
        break;
    }
    if (!valid)
        text = ColorFromRef(kInvalidText);
    return true;
}

WeatherDeltasDlg::WeatherDeltasDlg(TrackerWrapper* owner, QWidget* parent)
    : Dialog(IDD, parent), m_owner(owner), m_list(new WDList),
      m_current(std::make_unique<TkrWeatherParams>()) {
    SetPersistKey(QStringLiteral("kestrane_WeatherDeltasDlg"));
    SetWindowText(QStringLiteral("Weather Values/Deltas"));
    addControl(IDC_LIST, m_list, Place{0, 0});
    addButton(IDC_RESET_INITIAL, QStringLiteral("Reset Initial"));
    addButton(IDOK, QStringLiteral("OK"));
    OnCommand(IDC_RESET_INITIAL, [this] { OnResetInitial(); });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kUpdateTimer); });
}

WeatherDeltasDlg::~WeatherDeltasDlg() = default;

bool WeatherDeltasDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowFlag(Qt::WindowStaysOnTopHint, Units::toolBarModeOn);
    UlvoLang.Translate(this, 1);
    m_list->SetExtendedStyle(FancyList::kGridLines | FancyList::kHeaderDragDrop |
                             FancyList::kFlatScrollBars);
    const char* titles[] = {"", "Initial", "Current", "Delta", "Units"};
    for (int column = kLabel; column <= kUnits; ++column)
        m_list->InsertColumn(column, column == kLabel ? QString() : Tr(titles[column]),
                             Qt::AlignHCenter, kColumnWidth);
    FitColumns();
    // The stored reading is taken now unless it holds one already.
    if (m_owner)
        m_owner->GetWeatherParams();
    m_timer.start(kRefreshMs);
    return true;
}

void WeatherDeltasDlg::done(int result) {
    // The timer dies with the window, not with the object.
    m_timer.stop();
    Dialog::done(result);
}

void WeatherDeltasDlg::OnTimer(UINT_PTR id) {
    if (id != kUpdateTimer || !m_owner)
        return;
    m_timer.stop();
    m_current.reset(m_owner->ReadWeatherParams());
    Refill();
    if (isVisible())
        m_timer.start(kRefreshMs);
}

int WeatherDeltasDlg::UpdatePeriod() const {
    return m_timer.isActive() ? m_timer.interval() : 0;
}

void WeatherDeltasDlg::Refill() {
    if (!m_owner)
        return;
    const TkrWeatherParams initial = m_owner->GetWeatherParams();
    const WeatherMan& first = initial.weather;
    const WeatherMan& now = m_current->weather;
    m_list->SetReadings(first, now);

    const RedrawOff redrawOff(m_list);
    m_list->DeleteAllItems();
    const QString temperatureUnit = Units::TempUnitName(Units::tempunit);
    const QString pressureUnit = Units::PressUnitName(Units::pressunit);
    const struct {
        const char* label;
        QString initial;
        QString current;
        QString delta;
        QString units;
    } rows[kRows] = {
        {"Source", initial.GetSource(), m_current->GetSource(), QString(), QString()},
        {"Time", TimeText(first.GetTimeStamp()), TimeText(now.GetTimeStamp()),
         TimeDeltaText(first.GetTimeStamp(), now.GetTimeStamp()), QStringLiteral("H:M:S")},
        {"Temperature", Fixed(Temperature(first)), Fixed(Temperature(now)),
         Fixed(Temperature(now) - Temperature(first)), temperatureUnit},
        {"Pressure", Fixed(Pressure(first)), Fixed(Pressure(now)),
         Fixed(Pressure(now) - Pressure(first)), pressureUnit},
        {"Humidity", Fixed(Humidity(first)), Fixed(Humidity(now)),
         Fixed(Humidity(now) - Humidity(first)), QStringLiteral("Pct. Rel.")},
    };
    for (int row = kSource; row < kRows; ++row) {
        if (m_list->InsertItem(row, Tr(rows[row].label)) != row)
            return;
        m_list->SetItemText(row, kInitial, rows[row].initial);
        m_list->SetItemText(row, kCurrent, rows[row].current);
        m_list->SetItemText(row, kDelta, rows[row].delta);
        m_list->SetItemText(row, kUnits, rows[row].units);
    }
    FitColumns();
}

void WeatherDeltasDlg::FitColumns() {
    // Each column as wide as the wider of its title and its cells, and the
    // list as wide as its columns: no text is cut and none is behind a
    // scroll bar; the window widens with the list.
    const QAbstractItemView* view = m_list;
    int columns = 0;
    for (int column = kLabel; column <= kUnits; ++column) {
        const int fit = std::max({kColumnWidth, view->sizeHintForColumn(column),
                                  m_list->horizontalHeader()->sectionSizeHint(column)});
        if (m_list->columnWidth(column) < fit)
            m_list->setColumnWidth(column, fit);
        columns += m_list->columnWidth(column);
    }
    const QHeaderView* rows = m_list->verticalHeader();
    const int heading = rows->isHidden() ? 0 : rows->sizeHint().width();
    m_list->setMinimumWidth(columns + heading + 2 * m_list->frameWidth());
}

QString WeatherDeltasDlg::TimeText(qint64 secondsSince1970) {
    if (secondsSince1970 == 0)
        return kNoTime;
    return QDateTime::fromSecsSinceEpoch(secondsSince1970).toString(QStringLiteral("HH:mm:ss"));
}

QString WeatherDeltasDlg::TimeDeltaText(qint64 fromSecondsSince1970, qint64 toSecondsSince1970) {
    if (fromSecondsSince1970 == 0 || toSecondsSince1970 == 0)
        return kNoTime;
    const qint64 difference = toSecondsSince1970 - fromSecondsSince1970;
    const qint64 seconds = difference < 0 ? -difference : difference;
    return QString::asprintf("%s%02d:%02d:%02d", difference < 0 ? "-" : "",
                             int(seconds / 3600 % 24), int(seconds % 3600 / 60), int(seconds % 60));
}

void WeatherDeltasDlg::OnResetInitial() {
    if (!m_owner)
        return;
    m_timer.stop();
    m_owner->RefreshWeatherParams();
    if (isVisible())
        m_timer.start(kRefreshMs);
}
