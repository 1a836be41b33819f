#pragma once
// What every check dialog shares: the user-interface font, the program's
// small icon, translation, the window rectangle under the dialog's key,
// topmost in tool-bar mode, and on destruction closing the parameter dialog
// of the check's first acquisition (unless told not to). Beside these, the
// measurement step, the failure box, lengths in the display unit, the list
// set-up and handing the report to the processor.
#include "framework/ui/dialog.h"
#include "ulvo/vector.h"

#include <QStringList>
#include <functional>

class FancyList;
class MAcquisition;
class OpCheck;
class WatchControl;
class Reflector;
class TkrUserBox;
class TrackerWrapper;
class UBProcessor;

class CheckDialog : public Dialog {
    Q_OBJECT
public:
    ~CheckDialog() override;

    // DoModal in the user-interface font.
    int RunModal();

    // Lengths: metres shown in the display unit and back.
    static double ToDisplay(double metres);
    static double FromDisplay(double shown);
    static QString UnitName();
    // A length as the value shown followed by the unit's name.
    static QString LengthText(double metres, int decimals);

    // Grid lines, check boxes, full-row selection, header drag-and-drop and
    // flat scroll bars added to the list's styles.
    static void SetUpList(FancyList* list);
    // The report in the processor's two calls; nothing without lines.
    static void HandReport(UBProcessor* processor, const QStringList& lines);
    // "Unable to get current position from tracker." with OK and no icon.
    static void ShowMeasureFailure();
    // What a calibration applied to result makes of it: from a maker's
    // definition a user definition named prefix and the reference's name,
    // neither maker's nor active, with its history begun anew. The answer
    // is the history message: created (a format for the reference's name)
    // or modified.
    static QString TakeCalibration(const Reflector& reference, Reflector& result,
                                   const char* prefix, const char* created, const char* modified);

    TrackerWrapper* GetWrapper() const { return m_wrapper; }
    UBProcessor* GetProcessor() const { return m_processor; }

protected:
    // fixedSize selects placement 9 over 15.
    CheckDialog(int idd, TrackerWrapper* wrapper, UBProcessor* processor, OpCheck* check,
                const QString& persistKey, bool fixedSize, QWidget* parent = nullptr);

    // Icon, translation, topmost in tool-bar mode.
    bool OnInitDialog() override;
    void showEvent(QShowEvent* event) override;

    // The check rules (unless validate is false), a working copy of the
    // first acquisition and one discrete point with it: xyz in metres, dhv
    // with its distance in metres. False when nothing was measured.
    bool MeasureStep(Vector& xyz, Vector& dhv, bool validate = true);
    // One discrete point with a working copy of the acquisition: the
    // position in inches, dhv with its distance in metres.
    bool MeasureWith(const MAcquisition* acquisition, Vector& inches, Vector& dhv);
    // The check's figures and report from its list; nothing by default.
    virtual void Recompute() {}
    // The list emptied and filled again by fill without redrawing in
    // between, then, with recompute, the figures recomputed: the list does
    // not report the check boxes it sets itself.
    void RefillThenRecompute(FancyList* list, const std::function<void()>& fill, bool recompute);
    // The watch control drawn on every paint and resize while the dialog
    // is shown and not minimised.
    void SetWatch(WatchControl* watch) { m_watch = watch; }
    void DrawWatch();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The facade that owns the wrapper, for the drives it runs as processes;
    // null when the wrapper has another owner.
    TkrUserBox* Facade() const;
    void KeepParamsDlgOpen() { m_closeParamsDlg = false; }

    TrackerWrapper* m_wrapper;
    UBProcessor* m_processor;
    OpCheck* m_check;

private:
    QString m_persistKey;
    int m_placement;
    bool m_closeParamsDlg = true;
    WatchControl* m_watch = nullptr;
};
