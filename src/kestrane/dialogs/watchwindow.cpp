#include "kestrane/dialogs/watchwindow.h"

#include "framework/ui/messagebox.h"
#include "framework/ui/shownnumber.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvoddx.h"

#include <QApplication>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <algorithm>
#include <cmath>

WatchWindow::WatchWindow(int idd, const QString& persistKey, const QString& caption,
                         ModelessDialogTracker* tracker, QWidget* parent)
    : Dialog(idd, parent), m_watch(new WatchControl(this)) {
    if (tracker)
        KeepWith(*tracker);
    SetPersistKey(persistKey);
    SetWindowText(caption);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
}

WatchWindow::~WatchWindow() = default;

void WatchWindow::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    Paint();
}

void WatchWindow::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    // The rectangle restored on showing came while the window was hidden.
    Paint();
}

void WatchWindow::AddHiddenDefault(int id, const QString& caption, Place place) {
    QPushButton* enter = addButton(id, caption, place);
    enter->setEnabled(false);
    enter->hide();
}

void WatchWindow::SetUpWatch(int width, int height, int lineCount) {
    // The controls take the top of the window; the watch fills the rest. The
    // window is never smaller than the controls need, so no label is cut.
    m_ownMinimum = minimumSize();
    m_watchSetUp = true;
    const QSize need = m_ownMinimum.expandedTo(layout()->totalMinimumSize());
    resize(std::max(width, need.width()), std::max(height, need.height()));
    FitControls();
    m_watch->ConfigureFull();
    m_watch->boxes[0]->SetLines(lineCount);
}

void WatchWindow::FitControls() {
    QLayout* main = layout();
    const QSize need = m_ownMinimum.expandedTo(main->totalMinimumSize());
    if (minimumSize() != need)
        setMinimumSize(need);
    if (width() < need.width() || height() < need.height())
        resize(size().expandedTo(need));
    main->activate();
    const int gap = std::max(0, main->spacing());
    const int top = main->itemAt(0)->geometry().bottom() + 1 + gap;
    const QMargins edges = main->contentsMargins();
    m_watch->setGeometry(edges.left(), top, this->width() - edges.left() - edges.right(),
                         this->height() - top - edges.bottom());
    m_watch->Init(this);
}

bool WatchWindow::event(QEvent* event) {
    // The layout has taken a control's new size (a label's text set after the
    // window was set up) before this runs.
    const bool handled = Dialog::event(event);
    if (event->type() == QEvent::LayoutRequest && m_watchSetUp)
        FitControls();
    return handled;
}

void WatchWindow::Paint() {
    if (isMinimized() || !isVisible())
        return;
    m_watch->Draw(this);
}

TextBox* WatchWindow::Box() const {
    return m_watch->boxes.GetSize() > 0 ? m_watch->boxes[0] : nullptr;
}

void WatchWindow::SetLine(int index, const QString& text) {
    TextBox* box = Box();
    if (box && index < box->lines.size())
        box->lines[index] = text;
}

void WatchWindow::ClearLines() {
    if (TextBox* box = Box()) {
        for (QString& line : box->lines)
            line.clear();
    }
}

void WatchWindow::SoundAlarm() {
    MessageBeep(MB_ICONHAND);
    QApplication::alert(this, 0);
}

void WatchWindow::ReadDecimals(int id, int& decimals) const {
    bool ok = false;
    const int read = GetDlgItemText(id).trimmed().toInt(&ok);
    if (ok && read >= 0 && read <= kMaxDecimals)
        decimals = read;
}

bool WatchWindow::ReadNumber(int id, double& value) const {
    // An edit that shows the text the exchange gave it reads as the value it
    // was given, though its text would read back as another double.
    if (ReadsAsGiven(*this, id, value))
        return true;
    bool ok = false;
    const double read = QLocale::c().toDouble(GetDlgItemText(id).trimmed(), &ok);
    if (!ok || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

void WatchWindow::ExchangeDecimals(DataExchange& dx, int id, int& decimals) {
    UlvoDDXFunctions::DDX_TextUlvo(dx, id, decimals);
    DDV_MinMaxInt(dx, decimals, 0, kMaxDecimals);
}

void WatchWindow::UpdateDataKeepingDecimals(int& decimals) {
    const int kept = decimals;
    if (!UpdateData(true) && (decimals < 0 || decimals > kMaxDecimals))
        decimals = kept;
}

void WatchWindow::KeepWith(ModelessDialogTracker& tracker) {
    m_helper = std::make_unique<ModelessDialogHelper>(tracker, this);
}

ModelessDialogTracker* WatchWindow::GetTracker() const {
    return m_helper ? m_helper->GetTracker() : nullptr;
}

void WatchWindow::ShowModeless() {
    m_ownsItself = true;
    DlgFontCode::PreModelessWithFont(this);
}

void WatchWindow::ReleaseModeless() {
    // Let go now, so the owner sees the window closed: the object itself
    // goes later.
    if (ModelessDialogTracker* tracker = GetTracker())
        tracker->CloseDialog();
    if (m_ownsItself)
        deleteLater();
}
