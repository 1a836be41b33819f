/*
 * Carries the behaviour that check dialogs share: placement kept between runs, lengths converted
 * between metres and the display unit, and points measured with the check's first acquisition.
 * MeasureStep applies the check's rules, measures through MeasureWith in inches and hands back
 * metres. A derived dialog supplies Recompute, which RefillThenRecompute can call once the list is
 * rebuilt. The wrapper, processor and check are borrowed pointers that the dialog does not delete,
 * so those it uses must outlive it.
 */
#include "kestrane/checks/checkdialog.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/opcheck.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/fancylist.h"
#include "ulvo/persistentwnd.h"
#include "ulvo/ulvolang.h"

#include <QShowEvent>
#include <memory>

namespace {

const QString kWindowsSection = QStringLiteral("windows");
constexpr int kFixedPlacement = PersistentWnd::kPosition | PersistentWnd::kOnScreen;
constexpr int kSizedPlacement = kFixedPlacement | PersistentWnd::kWidth | PersistentWnd::kHeight;
constexpr DWORD kCheckListStyles = FancyList::kGridLines | FancyList::kCheckBoxes |
                                   FancyList::kHeaderDragDrop | FancyList::kFullRowSelect |
                                   FancyList::kFlatScrollBars;

} // namespace

CheckDialog::CheckDialog(int idd, TrackerWrapper* wrapper, UBProcessor* processor, OpCheck* check,
                         const QString& persistKey, bool fixedSize, QWidget* parent)
    : Dialog(idd, parent), m_wrapper(wrapper), m_processor(processor), m_check(check),
      m_persistKey(persistKey), m_placement(fixedSize ? kFixedPlacement : kSizedPlacement) {
    setSizeGripEnabled(!fixedSize);
}

CheckDialog::~CheckDialog() {
    // Saving in the destructor covers OK and Cancel alike. Section, key and flags must match those
    // in showEvent, or the saved rectangle is not the one restored.
    PersistentWnd::SaveWndRect(kWindowsSection, m_persistKey, this, m_placement);
    if (m_closeParamsDlg && m_check)
        m_check->GetAcquisition()->CloseParamsDlg();
}

int CheckDialog::RunModal() {
    DlgFontCode::PreModalWithFont(this);
    return DoModal();
}

bool CheckDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this);
    return true;
}

void CheckDialog::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is brought
    // back; skipping them leaves the window where the operator moved it.
    if (!event->spontaneous())
        PersistentWnd::RestoreWndRect(kWindowsSection, m_persistKey, this, m_placement);
}

double CheckDialog::ToDisplay(double metres) {
    return metres / Units::MetersPerUnit(Units::distunit);
}

double CheckDialog::FromDisplay(double shown) {
    return shown * Units::MetersPerUnit(Units::distunit);
}

QString CheckDialog::UnitName() {
    return Units::DistUnitName(Units::distunit);
}

// With inches as the display unit and 4 decimals, 0.0254 m gives "1.0000".
QString CheckDialog::LengthText(double metres, int decimals) {
    return QString::asprintf("%.*f", decimals, ToDisplay(metres));
}

void CheckDialog::SetUpList(FancyList* list) {
    list->SetExtendedStyle(list->GetExtendedStyle() | kCheckListStyles);
}

void CheckDialog::HandReport(UBProcessor* processor, const QStringList& lines) {
    if (!processor || lines.isEmpty())
        return;
    processor->OnReportDataAvailable(lines);
    processor->OnOpsDataAvailable(lines);
}

void CheckDialog::ShowMeasureFailure() {
    AfxMessageBox(Tr("Unable to get current position from tracker."), MB_OK);
}

QString CheckDialog::TakeCalibration(const Reflector& reference, Reflector& result,
                                     const char* prefix, const char* created,
                                     const char* modified) {
    // For a reference that is not a maker's definition, result is left untouched and only the
    // message is chosen.
    if (!reference.IsMfcrDef())
        return Tr(modified);
    result.name = QString::fromUtf8(prefix) + reference.name;
    result.isMfcr = false;
    result.isActive = false;
    result.log.Clear();
    // The translated text serves as a printf format, so a translation must keep its single %s for
    // the reference's name.
    return QString::asprintf(qUtf8Printable(Tr(created)), qUtf8Printable(reference.name));
}

bool CheckDialog::MeasureStep(Vector& xyz, Vector& dhv, bool validate) {
    if (validate)
        m_check->ValidateAcquisition(true);
    Vector inches;
    if (!MeasureWith(m_check->GetAcquisition(), inches, dhv))
        return false;
    // Reached only after a successful measurement, so on failure the caller's xyz keeps its value.
    OpCheck::InchesToMeters(inches, xyz);
    return true;
}

bool CheckDialog::MeasureWith(const MAcquisition* acquisition, Vector& inches, Vector& dhv) {
    return CheckPointCopy(m_wrapper, acquisition).Measure(inches, dhv);
}

void CheckDialog::RefillThenRecompute(FancyList* list, const std::function<void()>& fill,
                                      bool recompute) {
    list->SetRedraw(false);
    list->DeleteAllItems();
    // fill runs on an emptied list, and Recompute waits until it is done so that it sees what fill
    // has set on the data.
    fill();
    list->SetRedraw(true);
    if (recompute)
        Recompute();
}

void CheckDialog::DrawWatch() {
    if (!m_watch || isMinimized() || !isVisible())
        return;
    m_watch->Draw(this);
}

void CheckDialog::paintEvent(QPaintEvent* event) {
    Dialog::paintEvent(event);
    DrawWatch();
}

void CheckDialog::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    DrawWatch();
}

TkrUserBox* CheckDialog::Facade() const {
    return dynamic_cast<TkrUserBox*>(m_wrapper->GetOwner());
}
