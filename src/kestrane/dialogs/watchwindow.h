#pragma once
// What the large-text watch windows (level, part temperature, current
// position, RMS) share: one watch control under the controls, painted as the
// window is sized and shown, its coloured ground and alarm, the quiet reading
// of the edits and of the decimal places, the hidden default button, and the
// modeless life a ModelessDialogTracker keeps.
#include "framework/grid/gridtypes.h"
#include "framework/ui/dialog.h"
#include "ulvo/modelessdialog.h"

#include <memory>

class DataExchange;
class TextBox;
class WatchControl;

// Sets a flag for its lifetime. Each kind of watch window keeps one flag for
// all its windows: an update pumps messages, and a tick of another window
// may arrive meanwhile.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
};

class WatchWindow : public Dialog {
    Q_OBJECT
public:
    static constexpr int kMaxDecimals = 15;
    static constexpr COLORREF kGreen = RGB(0, 255, 0);
    static constexpr COLORREF kYellow = RGB(255, 255, 0);
    static constexpr COLORREF kRed = RGB(255, 0, 0);

    ~WatchWindow() override;

    WatchControl* GetWatch() const { return m_watch; }

protected:
    // A window of minimum/maximum buttons under persistKey with caption; a
    // tracker, when given, keeps it from now on.
    WatchWindow(int idd, const QString& persistKey, const QString& caption,
                ModelessDialogTracker* tracker, QWidget* parent);

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Hidden and disabled: it makes Enter in an edit a command of its own.
    void AddHiddenDefault(int id, const QString& caption, Place place);
    // The watch under the controls at the window's first size (or its
    // minimum), one box of lineCount lines; it keeps its distances to the
    // edges from here on. A text set later that needs more room than the
    // controls had widens the window and moves the watch (FitControls).
    void SetUpWatch(int width, int height, int lineCount);
    void Paint();
    // Box 0 of the watch once the window is initialised, else null.
    TextBox* Box() const;
    // A window of fewer lines has none for the others.
    void SetLine(int index, const QString& text);
    void ClearLines();
    // A beep and a flash of the window for the operator's attention.
    void SoundAlarm();

    // Quiet readings: text that is not a valid number, or a count out of
    // range, leaves the value as it was; ReadNumber says whether it read.
    void ReadDecimals(int id, int& decimals) const;
    bool ReadNumber(int id, double& value) const;
    void ExchangeDecimals(DataExchange& dx, int id, int& decimals);
    // UpdateData(true), with a refused count of decimal places undone: the
    // range check runs after the value is read.
    void UpdateDataKeepingDecimals(int& decimals);

    // The tracker keeps the window from now on.
    void KeepWith(ModelessDialogTracker& tracker);
    // Null once the tracker has let the window go, or when none keeps it.
    ModelessDialogTracker* GetTracker() const;
    // Shows the window modeless; it deletes itself once its window is gone.
    void ShowModeless();
    bool OwnsItself() const { return m_ownsItself; }
    // From PostNcDestroy: the tracker lets go now, and a window that owns
    // itself is deleted later.
    void ReleaseModeless();

    WatchControl* m_watch;

private:
    // The window at least as large as its own minimum and what its controls
    // need, the watch below the controls.
    void FitControls();

    std::unique_ptr<ModelessDialogHelper> m_helper;
    bool m_ownsItself = false;
    // The window's own minimum, before the controls' needs.
    QSize m_ownMinimum;
    bool m_watchSetUp = false;
};
