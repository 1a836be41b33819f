#include "framework/ui/dialog.h"

#include "framework/fiber.h"
#include "framework/grid/gridctrlbase.h"

#include "framework/log.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/ui/windowowner.h"
#include "framework/ui/windowrect.h"
#include "framework/waits.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

Dialog::GridFactory& gridFactory() {
    static Dialog::GridFactory factory;
    return factory;
}

// A radio button of an exclusive group can only be cleared with the group's
// exclusivity lifted for the moment.
void setRadioChecked(QRadioButton* radio, bool checked) {
    QButtonGroup* group = radio->group();
    if (!checked && group && group->exclusive() && radio->isChecked()) {
        group->setExclusive(false);
        radio->setChecked(false);
        group->setExclusive(true);
        return;
    }
    radio->setChecked(checked);
}

// Keeps the windows a modal dialog took in as they opened. When the dialog
// goes, each moves on to the modal dialog then running (or stands alone),
// shown as it was: Qt would delete the children with their parent, and a
// window's own code decides when it goes.
class TakenInWindows : public QObject {
public:
    // Call before the window's parent is set, so this keeper is destroyed
    // before the parent's children that follow it.
    static void Keep(QWidget* owner, QWidget* window) {
        TakenInWindows* keeper = nullptr;
        for (QObject* child : owner->children())
            if (auto* found = dynamic_cast<TakenInWindows*>(child))
                keeper = found;
        if (!keeper)
            keeper = new TakenInWindows(owner);
        keeper->m_windows.append(window);
    }

    ~TakenInWindows() override {
        auto* owner = static_cast<QWidget*>(parent());
        for (const QPointer<QWidget>& window : std::as_const(m_windows)) {
            if (window && window->parentWidget() == owner)
                MoveOn(owner, window);
        }
    }

private:
    explicit TakenInWindows(QWidget* owner) : QObject(owner) {}

    static void MoveOn(QWidget* owner, QWidget* window) {
        QWidget* next = QApplication::activeModalWidget();
        if (next == owner || next == window)
            next = nullptr;
        const bool shown = window->isVisible();
        const QRect frame = window->geometry();
        if (next)
            Keep(next, window);
        window->setParent(next, window->windowFlags());
        window->setGeometry(frame);
        if (shown)
            window->show();
    }

    QList<QPointer<QWidget>> m_windows;
};

// The main dialog whose close ended the loops above it, until its loop returns.
QPointer<Dialog> g_closingDialog;

// The windows whose loops run now, innermost last.
QList<QPointer<QWidget>> g_loopWindows;

// The dialogs waited on apart (a process's progress dialog), oldest first.
QList<QPointer<Dialog>> g_apartDialogs;

// While a dialog waits apart, the window it blocks made active (the window
// manager's answer to the operator's press on it, which Qt takes no input
// from) brings the dialog back above it: the operator sees why the window
// does not answer. A window the dialog does not block (a modeless editor)
// keeps the operator's press and its place, and a window of a modal loop (a
// box, a modal dialog) stays above it.
class ApartDialogsInSight : public QObject {
public:
    // Installed with the first dialog waited apart; idle while none is.
    static void Watch() {
        static ApartDialogsInSight* const filter = [] {
            auto* made = new ApartDialogsInSight(qApp);
            qApp->installEventFilter(made);
            return made;
        }();
        (void)filter;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (g_apartDialogs.isEmpty() || m_raisePending || type != QEvent::WindowActivate ||
            !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (watched != window)
            return false;
        const bool blocked = std::any_of(g_apartDialogs.cbegin(), g_apartDialogs.cend(),
                                         [window](const QPointer<Dialog>& dialog) {
                                             return dialog && dialog->parentWidget() &&
                                                    dialog->parentWidget()->window() == window;
                                         });
        if (!blocked)
            return false;
        if (window->testAttribute(Qt::WA_ShowModal))
            return false;
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && !g_apartDialogs.contains(qobject_cast<Dialog*>(modal)))
            return false;
        m_raisePending = true;
        QTimer::singleShot(0, this, [this] {
            m_raisePending = false;
            RaiseDialogsWaitedApart();
        });
        return false;
    }

private:
    using QObject::QObject;
    bool m_raisePending = false;
};

} // namespace

Dialog::Dialog(int idd, QWidget* parent) : QDialog(parent), m_idd(idd) {
    auto* main = new QVBoxLayout(this);
    m_form = new QGridLayout;
    main->addLayout(m_form);
    main->addStretch();
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch();
    main->addLayout(m_buttonRow);
}

Dialog::~Dialog() {
    // QWidget's destructor hides the window without reaching setVisible here.
    if (!m_persistKey.isEmpty() && isVisible())
        SaveWindowRect(m_persistKey);
    // Work waiting apart on the dialog goes on, as cancelled.
    if (m_waitingFiber)
        m_waitingFiber->ResumeLater();
}

QLineEdit* Dialog::addEdit(int id, Place where) {
    auto* edit = new QLineEdit(this);
    // As with the original edits, a change made by the program notifies too.
    connect(edit, &QLineEdit::textChanged, this,
            [this, id] { notify(id, Notification::EditChange); });
    placeControl(id, edit, where);
    return edit;
}

QCheckBox* Dialog::addCheck(int id, const QString& text, Place where) {
    auto* check = new QCheckBox(text, this);
    connect(check, &QAbstractButton::clicked, this,
            [this, id] { notify(id, Notification::Clicked); });
    placeControl(id, check, where);
    return check;
}

QRadioButton* Dialog::addRadio(int id, const QString& text, bool groupStart, Place where) {
    QButtonGroup* group = m_openRadioGroup;
    if (groupStart || !group)
        group = new QButtonGroup(this);
    auto* radio = new QRadioButton(text, this);
    group->addButton(radio);
    connect(radio, &QAbstractButton::clicked, this,
            [this, id] { notify(id, Notification::Clicked); });
    placeControl(id, radio, where);
    m_openRadioGroup = group;
    m_radioGroups.insert(id, group);
    return radio;
}

QPushButton* Dialog::addButton(int id, const QString& text, Place where) {
    auto* button = new QPushButton(text, this);
    connect(button, &QAbstractButton::clicked, this,
            [this, id] { notify(id, Notification::Clicked); });
    if (id == IDOK)
        button->setDefault(true);
    const bool standard = id == IDOK || id == IDCANCEL;
    if (standard && where.row < 0 && where.group == 0) {
        m_buttonRow->addWidget(button);
        registerControl(id, button);
    } else {
        placeControl(id, button, where);
    }
    return button;
}

QComboBox* Dialog::addCombo(int id, bool editable, Place where) {
    auto* box = new QComboBox(this);
    box->setEditable(editable);
    if (editable) {
        // The list belongs to the program; typing must not add to it.
        box->setInsertPolicy(QComboBox::NoInsert);
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
                [this, id] { notify(id, Notification::EditChange); });
    }
    connect(box, &QComboBox::activated, this, [this, id] { notify(id, Notification::SelChange); });
    placeControl(id, box, where);
    return box;
}

QLabel* Dialog::addStatic(int id, const QString& text, Place where) {
    auto* label = new QLabel(text, this);
    placeControl(id, label, where);
    return label;
}

QGroupBox* Dialog::addGroup(int id, const QString& text, Place where) {
    auto* box = new QGroupBox(text, this);
    new QGridLayout(box);
    placeControl(id, box, where);
    return box;
}

QWidget* Dialog::addGrid(int id, Place where) {
    QWidget* grid = gridFactory() ? gridFactory()(this) : nullptr;
    if (!grid) {
        AppLog::Warning(QStringLiteral("Dialog %1: no grid control is available for control %2")
                            .arg(m_idd)
                            .arg(id));
        return nullptr;
    }
    if (auto* gridCtrl = qobject_cast<GridCtrlBase*>(grid))
        gridCtrl->SetDlgCtrlID(id);
    return placeControl(id, grid, where);
}

QWidget* Dialog::addControl(int id, QWidget* control, Place where) {
    return placeControl(id, control, where);
}

void Dialog::SetGridFactory(GridFactory factory) {
    gridFactory() = std::move(factory);
}

QWidget* Dialog::placeControl(int id, QWidget* control, const Place& where) {
    QGridLayout* grid = m_form;
    if (where.group != 0) {
        auto* box = qobject_cast<QGroupBox*>(GetDlgItem(where.group));
        if (box)
            grid = qobject_cast<QGridLayout*>(box->layout());
        else
            AppLog::Warning(QStringLiteral("Dialog %1: control %2 names no group box %3")
                                .arg(m_idd)
                                .arg(id)
                                .arg(where.group));
        if (!grid)
            grid = m_form;
    }
    const int row = where.row < 0 ? m_nextRow.value(grid) : where.row;
    grid->addWidget(control, row, where.column, where.rowSpan, where.columnSpan);
    m_nextRow[grid] = std::max(m_nextRow.value(grid), row + where.rowSpan);
    registerControl(id, control);
    return control;
}

void Dialog::registerControl(int id, QWidget* control) {
    // A hidden control keeps its room, so the layout does not jump.
    QSizePolicy policy = control->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    control->setSizePolicy(policy);
    m_openRadioGroup = nullptr;
    if (id == IDC_STATIC)
        return;
    if (m_items.contains(id))
        AppLog::Warning(QStringLiteral("Dialog %1: control id %2 is used twice; the later control "
                                       "answers to it")
                            .arg(m_idd)
                            .arg(id));
    m_items.insert(id, control);
}

QWidget* Dialog::control(int id) const {
    QWidget* item = GetDlgItem(id);
    if (!item)
        AppLog::Warning(QStringLiteral("Dialog %1 has no control %2").arg(m_idd).arg(id));
    return item;
}

QComboBox* Dialog::combo(int id) const {
    auto* box = qobject_cast<QComboBox*>(control(id));
    if (!box && GetDlgItem(id))
        AppLog::Warning(QStringLiteral("Dialog %1: control %2 is no combo box").arg(m_idd).arg(id));
    return box;
}

QWidget* Dialog::GetDlgItem(int id) const {
    return m_items.value(id);
}

QString Dialog::GetDlgItemText(int id) const {
    QWidget* item = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(item))
        return edit->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(item))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(item))
        return rich->toPlainText();
    if (auto* box = qobject_cast<QComboBox*>(item))
        return box->currentText();
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(item))
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(item))
        return group->title();
    return {};
}

void Dialog::SetDlgItemText(int id, const QString& text) {
    QWidget* item = control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(item)) {
        edit->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(item)) {
        plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(item)) {
        rich->setPlainText(text);
    } else if (auto* box = qobject_cast<QComboBox*>(item)) {
        // A drop-down list has no text of its own: the matching item is chosen.
        if (box->isEditable())
            box->setEditText(text);
        else if (const int index = box->findText(text, Qt::MatchExactly); index >= 0)
            box->setCurrentIndex(index);
    } else if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(item)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(item)) {
        group->setTitle(text);
    }
}

UINT Dialog::GetDlgItemInt(int id, bool* translated, bool isSigned) const {
    const QString text = GetDlgItemText(id).trimmed();
    bool ok = false;
    UINT value = 0;
    if (isSigned)
        value = static_cast<UINT>(text.toInt(&ok));
    else if (!text.startsWith(QLatin1Char('-')))
        value = text.toUInt(&ok);
    if (translated)
        *translated = ok;
    return ok ? value : 0;
}

void Dialog::SetDlgItemInt(int id, UINT value, bool isSigned) {
    SetDlgItemText(id,
                   isSigned ? QString::number(static_cast<int>(value)) : QString::number(value));
}

void Dialog::CheckDlgButton(int id, int check) {
    QWidget* item = control(id);
    if (auto* box = qobject_cast<QCheckBox*>(item)) {
        if (check == 2)
            box->setTristate(true);
        box->setCheckState(check == 0   ? Qt::Unchecked
                           : check == 2 ? Qt::PartiallyChecked
                                        : Qt::Checked);
    } else if (auto* radio = qobject_cast<QRadioButton*>(item)) {
        setRadioChecked(radio, check != 0);
    } else if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        button->setChecked(check != 0);
    }
}

int Dialog::IsDlgButtonChecked(int id) const {
    QWidget* item = control(id);
    if (auto* box = qobject_cast<QCheckBox*>(item)) {
        switch (box->checkState()) {
        case Qt::Unchecked:
            return 0;
        case Qt::PartiallyChecked:
            return 2;
        case Qt::Checked:
            return 1;
        }
    }
    if (auto* button = qobject_cast<QAbstractButton*>(item))
        return button->isChecked() ? 1 : 0;
    return 0;
}

void Dialog::CheckRadioButton(int firstId, int lastId, int checkId) {
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (it.key() < firstId || it.key() > lastId)
            continue;
        if (auto* radio = qobject_cast<QRadioButton*>(it.value()))
            setRadioChecked(radio, it.key() == checkId);
    }
}

int Dialog::GetCheckedRadioButton(int firstId, int lastId) const {
    QList<int> ids = m_items.keys();
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        if (id < firstId || id > lastId)
            continue;
        auto* radio = qobject_cast<QRadioButton*>(m_items.value(id));
        if (radio && radio->isChecked())
            return id;
    }
    return 0;
}

QList<int> Dialog::RadioGroup(int firstId) const {
    QList<int> ids;
    const QButtonGroup* group = m_radioGroups.value(firstId);
    if (!group)
        return ids;
    for (QAbstractButton* button : group->buttons())
        ids.append(m_items.key(button, IDC_STATIC));
    return ids;
}

int Dialog::ComboAddString(int id, const QString& text) {
    QComboBox* box = combo(id);
    if (!box)
        return -1;
    // Qt selects the first item added to an empty list; the program's lists
    // start with no selection.
    const bool noSelection = box->currentIndex() < 0;
    const QString editText = box->currentText();
    box->addItem(text);
    if (noSelection && box->currentIndex() >= 0) {
        box->setCurrentIndex(-1);
        if (box->isEditable())
            box->setEditText(editText);
    }
    return box->count() - 1;
}

int Dialog::ComboSetCurSel(int id, int index) {
    QComboBox* box = combo(id);
    if (!box)
        return -1;
    if (index < 0 || index >= box->count()) {
        box->setCurrentIndex(-1);
        return -1;
    }
    box->setCurrentIndex(index);
    return index;
}

int Dialog::ComboGetCurSel(int id) const {
    const QComboBox* box = combo(id);
    return box ? box->currentIndex() : -1;
}

int Dialog::ComboSetItemData(int id, int index, UINT_PTR data) {
    QComboBox* box = combo(id);
    if (!box || index < 0 || index >= box->count())
        return -1;
    box->setItemData(index, QVariant::fromValue<qulonglong>(data));
    return 0;
}

UINT_PTR Dialog::ComboGetItemData(int id, int index) const {
    const QComboBox* box = combo(id);
    if (!box || index < 0 || index >= box->count())
        return static_cast<UINT_PTR>(-1);
    return static_cast<UINT_PTR>(box->itemData(index).toULongLong());
}

void Dialog::ComboResetContent(int id) {
    if (QComboBox* box = combo(id))
        box->clear();
}

int Dialog::ComboGetCount(int id) const {
    const QComboBox* box = combo(id);
    return box ? box->count() : 0;
}

QString Dialog::ComboGetLBText(int id, int index) const {
    const QComboBox* box = combo(id);
    if (!box || index < 0 || index >= box->count())
        return {};
    return box->itemText(index);
}

void Dialog::EnableItem(int id, bool enable) {
    if (QWidget* item = control(id))
        item->setEnabled(enable);
}

void Dialog::ShowItem(int id, bool show) {
    if (QWidget* item = control(id))
        item->setVisible(show);
}

void Dialog::SetWindowText(const QString& caption) {
    setWindowTitle(caption);
}

QString Dialog::GetWindowText() const {
    return windowTitle();
}

void Dialog::OnCommand(int id, std::function<void()> handler) {
    m_clickHandlers.insert(id, std::move(handler));
}

void Dialog::OnSelChange(int id, std::function<void()> handler) {
    m_selChangeHandlers.insert(id, std::move(handler));
}

void Dialog::OnEditChange(int id, std::function<void()> handler) {
    m_editChangeHandlers.insert(id, std::move(handler));
}

void Dialog::notify(int id, Notification notification) {
    const QHash<int, std::function<void()>>& handlers =
        notification == Notification::Clicked     ? m_clickHandlers
        : notification == Notification::SelChange ? m_selChangeHandlers
                                                  : m_editChangeHandlers;
    // A copy: the handler may replace itself.
    const std::function<void()> handler = handlers.value(id);
    if (handler) {
        handler();
        return;
    }
    if (notification != Notification::Clicked)
        return;
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

bool Dialog::ClickButton(int id) {
    auto* button = qobject_cast<QAbstractButton*>(control(id));
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

bool Dialog::SelectComboItem(int id, int index) {
    QComboBox* box = combo(id);
    if (!box || !box->isEnabled() || index < 0 || index >= box->count())
        return false;
    box->setCurrentIndex(index);
    notify(id, Notification::SelChange);
    return true;
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

int Dialog::DoModal() {
    // After the quit message, or once the main dialog closes, no dialog opens:
    // the program is ending.
    if (QuitMessagePosted())
        return IDCANCEL;
    if (ProgramClosing()) {
        AppLog::Info(QStringLiteral("Dialog %1 \"%2\" not opened: the program is closing")
                         .arg(m_idd)
                         .arg(windowTitle()));
        return IDCANCEL;
    }
    m_ended = false;
    m_endResult = IDCANCEL;
    ++m_showing;
    OnInitDialog();
    if (m_ended)
        return m_endResult;
    // The set-up may have run loops of its own (a measurement, a box) while
    // the program began to close: the loop would now hold the close.
    if (QuitMessagePosted() || ProgramClosing()) {
        AppLog::Info(QStringLiteral("Dialog %1 \"%2\" ended after its set-up: the program is "
                                    "closing")
                         .arg(m_idd)
                         .arg(windowTitle()));
        dismissUnattended();
        return m_endResult;
    }
    if (const DialogScript::Script script = DialogScript::Find(m_idd)) {
        scheduleScript(script);
    } else if (IsUnattended() && !m_endsItself) {
        AppLog::Info(QStringLiteral("Dialog %1 \"%2\" cancelled: no operator to answer it")
                         .arg(m_idd)
                         .arg(windowTitle()));
        dismissUnattended();
        return m_endResult;
    }
    blockOwnerChainOnly();
    if (Fiber::DialogsWaitApart())
        return waitApart();
    const WindowLoopScope loop(this);
    m_loopLevel = RunningWindowLoops();
    m_inModalLoop = true;
    exec();
    // Work the dialog started apart (a process's step waiting on its own
    // stack) may still use what the caller releases once this returns.
    if (!ReadyToReturn())
        WaitUntil(
            kNoLimitSeconds, [this] { return ReadyToReturn(); }, nullptr);
    m_inModalLoop = false;
    if (g_closingDialog == this)
        g_closingDialog = nullptr;
    // Hidden without an end (DestroyWindow) counts as cancelled.
    return m_ended ? m_endResult : IDCANCEL;
}

int Dialog::waitApart() {
    // Opened on a fiber, the dialog holds that fiber only: the code beneath
    // goes on, and whatever loop runs when the dialog ends resumes it. A box
    // opened above it meanwhile then keeps nothing waiting on this dialog.
    m_waitingFiber = Fiber::Current();
    m_endedApart = false;
    m_loopLevel = RunningWindowLoops();
    m_inModalLoop = true;
    setAttribute(Qt::WA_ShowModal, true);
    g_apartDialogs.append(this);
    ApartDialogsInSight::Watch();
    show();
    // A window of its own that still runs its loop (a box the work asked)
    // goes with the dialog: the work goes on once that loop has returned.
    // The owner's end cancels a dialog still open; one that has ended keeps
    // its result.
    // Deleted meanwhile (its parent went), it resumes the work as cancelled.
    const QPointer<Dialog> self(this);
    while (self && (!m_endedApart || WindowLoopScope::ChildRunsLoop(this)))
        Fiber::Suspend([self] {
            if (self && !self->m_endedApart)
                self->EndDialog(IDCANCEL);
        });
    g_apartDialogs.removeAll(nullptr);
    if (!self)
        return IDCANCEL;
    g_apartDialogs.removeAll(self);
    m_waitingFiber = nullptr;
    // Resumed by its owner's end as well: the dialog's own work (a process's
    // start) returns first, as it does when the dialog ran its loop.
    if (!ReadyToReturn())
        WaitUntil(
            kNoLimitSeconds, [self] { return !self || self->ReadyToReturn(); }, nullptr);
    if (!self)
        return IDCANCEL;
    setAttribute(Qt::WA_ShowModal, false);
    m_inModalLoop = false;
    if (g_closingDialog == this)
        g_closingDialog = nullptr;
    return m_ended ? m_endResult : IDCANCEL;
}

void Dialog::resumeWaitingFiber() {
    // The dialog's own handlers (a process served from its timer) may still
    // run above the fiber's wait: the work goes on once they have returned.
    const QPointer<Dialog> self(this);
    m_waitingFiber->ResumeLater(
        [self] { return !self || (self->m_eventDepth == 0 && self->ReadyToReturn()); });
}

bool Dialog::event(QEvent* event) {
    // The event may end the dialog itself (a deferred delete).
    const QPointer<Dialog> self(this);
    ++m_eventDepth;
    const bool handled = QDialog::event(event);
    if (self)
        --m_eventDepth;
    return handled;
}

void Dialog::blockOwnerChainOnly() {
    // Qt's default for exec() is application-modal, which drops the input of
    // every other window of the program.
    setWindowModality(Qt::WindowModal);
    if (parentWidget())
        return;
    // A dialog opened while another runs belongs to it.
    QWidget* running = ModalOwner();
    winId();
    if (QWindow* window = windowHandle())
        window->setTransientParent(running && running != this ? running->windowHandle() : nullptr);
}

void Dialog::keepOutOfOwnersLoops() {
    // Qt blocks every window beneath a window-modal dialog's owner, so a
    // modeless window that hung below its parent would go dead whenever a
    // dialog of the parent runs. It keeps its parent (it goes with it) but
    // not as its window's owner: only loops it owns itself block it. The
    // window manager still keeps it above its parent (KeepAboveOwner).
    winId();
    if (QWindow* window = windowHandle())
        window->setTransientParent(nullptr);
}

bool Dialog::Create(QWidget* parent) {
    if (m_created)
        return false;
    // A window opened while a modal dialog runs belongs to that dialog, in a
    // frame of its own.
    if (!parent && !parentWidget()) {
        QWidget* modal = ModalOwner();
        if (modal && modal != this) {
            TakenInWindows::Keep(modal, this);
            parent = modal;
        }
    }
    if (parent)
        setParent(parent, windowFlags());
    setModal(false);
    m_created = true;
    m_ended = false;
    ++m_showing;
    OnInitDialog();
    if (m_ended)
        return true;
    show();
    if (const DialogScript::Script script = DialogScript::Find(m_idd))
        scheduleScript(script);
    return true;
}

void Dialog::DestroyWindow() {
    if (!m_created && !isVisible())
        return;
    m_created = false;
    hide();
    PostNcDestroy();
}

void Dialog::EndModalLoopsAboveThis() {
    if (!m_inModalLoop)
        return;
    g_closingDialog = this;
    EndModalLoopsAbove(this);
}

void RaiseDialogsWaitedApart() {
    const QList<QPointer<Dialog>> apart = g_apartDialogs;
    for (const QPointer<Dialog>& dialog : apart)
        if (dialog && dialog->isVisible() && !dialog->m_endedApart)
            dialog->raise();
}

bool ProgramClosing() {
    return g_closingDialog && g_closingDialog->m_inModalLoop;
}

void EndModalLoopsAbove(QWidget* dialog) {
    // A menu runs a loop of its own and is always the innermost.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    QList<QWidget*> ended;
    while (QWidget* top = QApplication::activeModalWidget()) {
        if (top == dialog || ended.contains(top))
            return;
        ended.append(top);
        auto* modal = qobject_cast<QDialog*>(top);
        if (!modal) {
            top->hide();
            continue;
        }
        modal->reject();
        // Its Cancel kept it open: the loop ends all the same.
        if (!modal->isVisible())
            continue;
        if (auto* own = qobject_cast<Dialog*>(modal))
            own->EndDialog(IDCANCEL);
        else
            modal->done(QDialog::Rejected);
    }
}

void Dialog::EndDialog(int result) {
    if (m_inModalLoop || isVisible()) {
        done(result);
        return;
    }
    // Ended before the loop runs (in OnInitDialog): DoModal returns at once.
    m_ended = true;
    m_endResult = result;
}

void Dialog::done(int result) {
    // Ended while a loop opened after it runs: the code waiting on the dialog
    // goes on only once that loop returns, where the dialog's work was done
    // inside it (a step of a process that runs whole in waits of its own,
    // with the operator's box above); what must not wait goes now.
    const bool beneath = m_inModalLoop && !m_ended && RunningWindowLoops() > m_loopLevel;
    m_ended = true;
    m_endResult = result;
    QDialog::done(result);
    if (beneath)
        emit endedBeneathAnotherLoop(result);
}

void RunWindowLoop(const QPointer<QDialog>& window) {
    if (!window)
        return;
    if (!Fiber::DialogsWaitApart()) {
        const WindowLoopScope loop(window);
        window->exec();
        return;
    }
    Fiber* waiting = Fiber::Current();
    bool finished = false;
    const QMetaObject::Connection ended =
        QObject::connect(window, &QDialog::finished, [&finished, waiting] {
            finished = true;
            waiting->ResumeLater();
        });
    const QMetaObject::Connection gone =
        QObject::connect(window, &QObject::destroyed, [waiting] { waiting->ResumeLater(); });
    window->open();
    while (window && !finished && window->isVisible())
        Fiber::Suspend([window] {
            if (window)
                window->done(QDialog::Rejected);
        });
    QObject::disconnect(ended);
    QObject::disconnect(gone);
}

int RunningWindowLoops() {
    return static_cast<int>(g_loopWindows.size());
}

WindowLoopScope::WindowLoopScope(QWidget* window) : m_window(window) {
    g_loopWindows.append(m_window);
}

WindowLoopScope::~WindowLoopScope() {
    g_loopWindows.removeLast();
    // A dialog waited on apart that ended while this window of its own ran
    // a loop goes only now: its work may go on.
    auto* owner = m_window ? qobject_cast<Dialog*>(m_window->parentWidget()) : nullptr;
    if (owner && owner->m_waitingFiber && owner->m_endedApart)
        owner->resumeWaitingFiber();
}

bool WindowLoopScope::ChildRunsLoop(const QWidget* owner) {
    return std::any_of(g_loopWindows.begin(), g_loopWindows.end(),
                       [owner](const QPointer<QWidget>& window) {
                           return window && window->parentWidget() == owner;
                       });
}

QWidget* ModalOwner() {
    QWidget* owner = QApplication::activeModalWidget();
    // Each step goes down one owner; a chain of dialogs is never longer than
    // the windows open.
    for (int steps = static_cast<int>(QApplication::topLevelWidgets().size()); owner && steps > 0;
         --steps) {
        auto* dialog = qobject_cast<Dialog*>(owner);
        if (!dialog || !dialog->m_waitingFiber)
            return owner;
        if (QWidget* parent = dialog->parentWidget()) {
            owner = parent->window();
            continue;
        }
        const QWindow* below =
            dialog->windowHandle() ? dialog->windowHandle()->transientParent() : nullptr;
        owner = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (below && window->windowHandle() == below)
                owner = window;
    }
    return owner;
}

void Dialog::dismissUnattended() {
    OnCancel();
    if (!m_ended)
        EndDialog(IDCANCEL);
}

void Dialog::scheduleScript(const std::function<void(Dialog&)>& script) {
    const int showing = m_showing;
    QMetaObject::invokeMethod(
        this,
        [this, showing, script] {
            if (showing != m_showing || m_ended || !isVisible())
                return;
            QPointer<Dialog> alive(this);
            script(*this);
            if (!alive || !m_inModalLoop || m_ended || m_endsItself || showing != m_showing)
                return;
            AppLog::Warning(QStringLiteral("Dialog %1 \"%2\" left open by its script: cancelled")
                                .arg(m_idd)
                                .arg(windowTitle()));
            dismissUnattended();
        },
        Qt::QueuedConnection);
}

void Dialog::SaveWindowRect(const QString& key) const {
    ::SaveWindowRect(*this, key);
}

bool Dialog::RestoreWindowRect(const QString& key) {
    return ::RestoreWindowRect(*this, key);
}

QSize Dialog::sizeHint() const {
    // A window opens wide enough to show its caption whole.
    QSize hint = QDialog::sizeHint();
    if (isWindow())
        hint.setWidth(std::max(hint.width(), CaptionWidth(*this)));
    return hint;
}

void Dialog::setVisible(bool visible) {
    const bool showsModeless =
        visible && !isVisible() && isWindow() && !isModal() && parentWidget();
    if (showsModeless)
        keepOutOfOwnersLoops();
    if (!m_persistKey.isEmpty() && visible != isVisible()) {
        if (visible)
            RestoreWindowRect(m_persistKey);
        else
            SaveWindowRect(m_persistKey);
    }
    const bool hides = !visible && isVisible() && isWindow();
    QDialog::setVisible(visible);
    // A window closing while a process's dialog runs gives the operator that
    // dialog back in sight: a window opened from one beneath it (a box's
    // owner raised as the box showed) may stand above it.
    if (hides)
        RaiseDialogsWaitedApart();
    // Hidden, ended or not, a dialog waited on apart lets its fiber go on,
    // as a hidden dialog's loop returns.
    if (!visible && m_waitingFiber && !m_endedApart) {
        m_endedApart = true;
        resumeWaitingFiber();
    }
    if (showsModeless && isVisible())
        KeepAboveOwner(*this, *parentWidget()->window());
}

void Dialog::accept() {
    notify(IDOK, Notification::Clicked);
}

void Dialog::reject() {
    notify(IDCANCEL, Notification::Clicked);
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    if (UpdateData(true))
        EndDialog(IDOK);
}

void Dialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::PostNcDestroy() {}
