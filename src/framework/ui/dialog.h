#pragma once
// The base of every dialog. A dialog keeps its resource id and caption; its
// controls are created and reached by their control ids, so dialog code reads
// as it was written. Controls sit in Qt layouts: a grid for the form, and a
// row of buttons at the bottom that OK and Cancel join unless placed.
#include "framework/types.h"
#include "framework/ui/dataexchange.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>

class Fiber;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The id of labels and frames that code never reaches by id.
constexpr int IDC_STATIC = -1;

// Where a control goes: a cell of the dialog's grid, or of the grid of the
// group box whose id is given. Row -1 appends a row.
struct ControlPlace {
    int row = -1;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    int group = 0;
};

class Dialog : public QDialog {
    Q_OBJECT

public:
    using Place = ControlPlace;
    using GridFactory = std::function<QWidget*(QWidget* parent)>;

    explicit Dialog(int idd, QWidget* parent = nullptr);
    ~Dialog() override;

    int GetDialogId() const { return m_idd; }

    QLineEdit* addEdit(int id, Place place = {});
    QCheckBox* addCheck(int id, const QString& text, Place place = {});
    // A radio button joins the group of the radio buttons added just before
    // it, unless it starts a group or another control came between.
    QRadioButton* addRadio(int id, const QString& text, bool groupStart = false, Place place = {});
    // IDOK runs OnOK and IDCANCEL OnCancel unless a command handler is set.
    QPushButton* addButton(int id, const QString& text, Place place = {});
    QComboBox* addCombo(int id, bool editable = false, Place place = {});
    QLabel* addStatic(int id, const QString& text, Place place = {});
    QGroupBox* addGroup(int id, const QString& text, Place place = {});
    // Made by the factory a higher layer registers; null (and logged) without one.
    QWidget* addGrid(int id, Place place = {});
    // Any other control (slider, progress bar, list), reached by id as well.
    QWidget* addControl(int id, QWidget* control, Place place = {});

    static void SetGridFactory(GridFactory factory);

    QWidget* GetDlgItem(int id) const;
    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);
    // The whole text must be a number; *translated tells whether it was.
    UINT GetDlgItemInt(int id, bool* translated = nullptr, bool isSigned = true) const;
    void SetDlgItemInt(int id, UINT value, bool isSigned = true);
    // 0 unchecked, 1 checked, 2 indeterminate.
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    // The checked radio button between the two ids, 0 for none.
    int GetCheckedRadioButton(int firstId, int lastId) const;
    // The ids of the radio group that starts at firstId, in order.
    QList<int> RadioGroup(int firstId) const;

    // Combo boxes; indexes are -1 (CB_ERR) for none or failure.
    int ComboAddString(int id, const QString& text);
    int ComboSetCurSel(int id, int index);
    int ComboGetCurSel(int id) const;
    int ComboSetItemData(int id, int index, UINT_PTR data);
    UINT_PTR ComboGetItemData(int id, int index) const;
    void ComboResetContent(int id);
    int ComboGetCount(int id) const;
    QString ComboGetLBText(int id, int index) const;

    void EnableItem(int id, bool enable);
    void ShowItem(int id, bool show);
    void SetWindowText(const QString& caption);
    QString GetWindowText() const;

    // Command handlers by control id: clicks of buttons, check boxes and
    // radio buttons; selection changes of combo boxes; changes of the text of
    // edits and editable combo boxes (programmatic ones too).
    void OnCommand(int id, std::function<void()> handler);
    void OnSelChange(int id, std::function<void()> handler);
    void OnEditChange(int id, std::function<void()> handler);

    // What the operator does, for scripts: a click that runs the command
    // handler (false when the button is missing or disabled), and a
    // selection that notifies as the operator's would.
    bool ClickButton(int id);
    bool SelectComboItem(int id, int index);

    // Runs DoDataExchange; false when a value failed its check.
    bool UpdateData(bool saveAndValidate = true);

    // Runs OnInitDialog, then the modal loop; returns IDOK, IDCANCEL or the
    // value given to EndDialog. A script registered for the dialog's id
    // (DialogScript) runs once the loop runs. Without a script and with no
    // operator present (IsUnattended) the dialog is cancelled at once,
    // through OnCancel, and that is logged; a dialog that ends by itself
    // (SetEndsItself) runs its loop.
    // The loop blocks the dialog's owner chain only: its parent window, or
    // without one the modal dialog then running, and their owners. Modeless
    // windows stay usable beside it. On a fiber that may suspend (Fiber),
    // no loop runs: the fiber waits for the dialog's end and the code beneath
    // it goes on.
    int DoModal();
    // Modeless: runs OnInitDialog and shows the dialog beside its parent.
    // Without a parent, a dialog created while a modal dialog runs belongs to
    // that one (so it takes input) and keeps a frame of its own; when that
    // dialog goes, it moves on to the modal dialog then running.
    bool Create(QWidget* parent = nullptr);
    // Closes a modeless dialog, then calls PostNcDestroy.
    void DestroyWindow();
    void EndDialog(int result);
    // For the program's main dialog as the program closes: every modal loop
    // running above this dialog's loop ends first (EndModalLoopsAbove), and
    // once this dialog has ended no modal dialog or message box opens until
    // its DoModal returns (ProgramClosing).
    void EndModalLoopsAboveThis();
    // A dialog that closes itself when its work is done (a progress window)
    // needs no operator to end it.
    void SetEndsItself(bool endsItself) { m_endsItself = endsItself; }

    void SaveWindowRect(const QString& key) const;
    bool RestoreWindowRect(const QString& key);
    // The dialog restores its rectangle under key when shown and saves it
    // when it closes.
    void SetPersistKey(const QString& key) { m_persistKey = key; }

    // The layout's size, at least as wide as the caption needs.
    QSize sizeHint() const override;
    void setVisible(bool visible) override;

signals:
    // The dialog ended while a window opened above it (a box, another
    // dialog, a menu) still runs its loop, so DoModal returns only once that
    // loop has: whoever waits on the dialog's end learns it now.
    void endedBeneathAnotherLoop(int result);

public:
    // Enter and Escape (and closing the window) are the commands IDOK and
    // IDCANCEL, as the operator would give them with the buttons.
    void accept() override;
    void reject() override;
    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    // Whether the code that waited on the dialog apart (DoModal on a fiber)
    // may go on now that it has ended: nothing of the dialog's own work runs
    // beneath. Its event handlers are already waited for.
    virtual bool ReadyToReturn() const { return true; }
    // Fills the controls from the members (UpdateData(false)); a dialog
    // that overrides it calls it first.
    virtual bool OnInitDialog();
    // Reads and checks the controls and ends with IDOK when they pass.
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange& dx);
    // Called last by DestroyWindow; a modeless dialog that owns itself
    // deletes itself here (deleteLater).
    virtual void PostNcDestroy();

private:
    enum class Notification { Clicked, SelChange, EditChange };

    QWidget* placeControl(int id, QWidget* control, const Place& where);
    void registerControl(int id, QWidget* control);
    QWidget* control(int id) const;
    QComboBox* combo(int id) const;
    void notify(int id, Notification notification);
    void dismissUnattended();
    void blockOwnerChainOnly();
    // DoModal on a fiber that may suspend: shows the dialog modal and
    // suspends the fiber until the dialog ends or is hidden.
    int waitApart();
    void resumeWaitingFiber();
    void keepOutOfOwnersLoops();
    void scheduleScript(const std::function<void(Dialog&)>& script);

    int m_idd;
    QGridLayout* m_form;
    QHBoxLayout* m_buttonRow;
    QHash<int, QWidget*> m_items;
    QHash<QGridLayout*, int> m_nextRow;
    QHash<int, QButtonGroup*> m_radioGroups;
    QButtonGroup* m_openRadioGroup = nullptr;
    QHash<int, std::function<void()>> m_clickHandlers;
    QHash<int, std::function<void()>> m_selChangeHandlers;
    QHash<int, std::function<void()>> m_editChangeHandlers;
    QString m_persistKey;
    bool m_endsItself = false;
    bool m_inModalLoop = false;
    // The fiber suspended on this dialog (waitApart), and whether the
    // dialog has ended for it.
    Fiber* m_waitingFiber = nullptr;
    bool m_endedApart = false;
    // How many of the dialog's event handlers run now.
    int m_eventDepth = 0;
    // The window loops running, this dialog's own included, while its loop runs.
    int m_loopLevel = 0;
    bool m_created = false;
    bool m_ended = false;
    int m_endResult = IDCANCEL;
    // Counts showings, so a script queued for one showing never runs in a later one.
    int m_showing = 0;

    friend bool ProgramClosing();
    friend QWidget* ModalOwner();
    friend void RaiseDialogsWaitedApart();
    friend class WindowLoopScope;
};

// Ends every modal loop running above `dialog`'s (every one for null),
// innermost first, each as cancelled: open menus, message boxes and modal
// dialogs. A dialog whose Cancel leaves it open is ended all the same. The
// one path by which the program's close (the host's request, the quit
// message, the main window's close box) ends what an operator left open.
void EndModalLoopsAbove(QWidget* dialog);

// Raises the dialogs waited on apart that still show (a process's progress
// dialog) above the program's other windows, oldest first. Called as a box
// or a window closes: the operator always sees the dialog of the work that
// runs.
void RaiseDialogsWaitedApart();

// Whether a closing main dialog (EndModalLoopsAboveThis) has ended and its
// loop has not returned yet: a loop opened now would hold it.
bool ProgramClosing();

// The window loops (modal dialogs, message boxes, file dialogs, menus) that
// run now; each holds the ones beneath it until it returns.
int RunningWindowLoops();

// The window that a window opened now without an owner belongs to: the
// modal dialog running, or, where that one is waited on apart by a fiber (it
// goes as soon as its work ends, whatever runs above it), the window that
// dialog belongs to. Null when no modal dialog runs.
QWidget* ModalOwner();

// Runs a window of Qt's own (a box, a file dialog) as the system's modal
// dialogs run: on a fiber that may suspend, the window holds that fiber only
// and its end (or its going) resumes it, so it never runs a loop above
// another's wait; elsewhere its loop runs here. The window may be gone when
// this returns.
void RunWindowLoop(const QPointer<QDialog>& window);

// Counts a window loop, run by `window`, for as long as it lives.
class WindowLoopScope {
public:
    explicit WindowLoopScope(QWidget* window);
    ~WindowLoopScope();
    WindowLoopScope(const WindowLoopScope&) = delete;
    WindowLoopScope& operator=(const WindowLoopScope&) = delete;

    // Whether a child window of `owner` runs a loop now.
    static bool ChildRunsLoop(const QWidget* owner);

private:
    QPointer<QWidget> m_window;
};
