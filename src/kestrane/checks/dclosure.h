#pragma once
// The closure check's dialog: measures the reflector at home and shows in
// its watch control how far the observation lies from the closure baseline.
#include "kestrane/checks/checkdialog.h"

class Closure;
class WatchControl;

class DClosure : public CheckDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3004;
    static constexpr int IDC_RECHECK = 3009;
    static constexpr int IDC_LOG = 3013;
    static constexpr int IDC_EDIT_ACQUISITION = 3011;
    static constexpr int IDC_WATCH = 3008;

    DClosure(TrackerWrapper* wrapper, UBProcessor* processor, Closure* check,
             QWidget* parent = nullptr);
    ~DClosure() override;

    void OnRecheck();
    void OnLog();

    WatchControl* GetWatch() const { return m_watch; }
    // The four lines of the text box.
    QStringList GetLines() const;
    const QStringList& GetReport() const { return m_report; }

protected:
    bool OnInitDialog() override;

private:
    WatchControl* m_watch;
    QStringList m_report;
};
