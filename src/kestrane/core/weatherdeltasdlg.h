#pragma once
// "Weather Values/Deltas": the tracker wrapper's stored weather reading
// beside a fresh one taken every two seconds, with their differences.
// "Reset Initial" takes a new stored reading.
#include "framework/grid/gridtypes.h"
#include "framework/ui/dialog.h"
#include "ulvo/fancylist.h"
#include "ulvo/weatherman.h"

#include <QString>
#include <QTimer>
#include <memory>

class TkrWeatherParams;
class TrackerWrapper;

// The list of the dialog: values that a reading does not hold are greyed.
class WDList : public FancyList {
    Q_OBJECT

public:
    enum { kInitialColumn = 1, kCurrentColumn = 2 };
    static constexpr COLORREF kInvalidText = 0x787878;

    explicit WDList(QWidget* parent = nullptr);

    // The readings whose validity the cells show.
    void SetReadings(const WeatherMan& initial, const WeatherMan& current);

    bool GetItemCustomDrawSpecs(int row, int column, QColor& text, QColor& background,
                                QFont& font) override;

private:
    WeatherMan m_initial;
    WeatherMan m_current;
};

class WeatherDeltasDlg : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3030 };
    enum { IDC_LIST = 3083, IDC_RESET_INITIAL = 3084 };
    enum { kUpdateTimer = 1029 };
    static constexpr int kRefreshMs = 2000;
    static constexpr int kDecimals = 4;

    // The owner is not owned.
    explicit WeatherDeltasDlg(TrackerWrapper* owner, QWidget* parent = nullptr);
    ~WeatherDeltasDlg() override;

    // Timer 1029: a fresh reading into the current one, then the list.
    void OnTimer(UINT_PTR id);
    // The rows from the stored and the current reading.
    void Refill();
    WDList* GetList() const { return m_list; }
    const TkrWeatherParams& GetCurrent() const { return *m_current; }
    // The period of the refresh timer in milliseconds, 0 when it is stopped.
    int UpdatePeriod() const;

    // A reading's time of day, local; "--:--:--" for a reading never taken.
    static QString TimeText(qint64 secondsSince1970);
    // to - from as hours (modulo 24), minutes and seconds, with a sign when
    // negative; "--:--:--" when either reading was never taken.
    static QString TimeDeltaText(qint64 fromSecondsSince1970, qint64 toSecondsSince1970);

    void done(int result) override;

protected:
    bool OnInitDialog() override;

private:
    void OnResetInitial();
    void FitColumns();

    TrackerWrapper* m_owner;
    WDList* m_list;
    QTimer m_timer;
    std::unique_ptr<TkrWeatherParams> m_current;
};
