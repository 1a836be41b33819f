#pragma once
// Every message box of the system goes through MessageBox. It answers in one
// of three ways:
//  - a script installed by a test (MessageBoxScript) answers and records it;
//  - unattended (SetUnattended(true), or a headless platform such as
//    "offscreen"), the box takes its default button and the text is logged;
//  - otherwise the operator answers a real message box.
#include "framework/types.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Buttons.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
// Icons.
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
// Default button.
constexpr UINT MB_DEFBUTTON1 = 0x0;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
// Window placement; accepted and ignored here.
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

int MessageBox(const QString& text, const QString& caption, UINT type = MB_OK);
int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT type = MB_OK);
// A box owned by the active window, captioned with the program's name.
int AfxMessageBox(const QString& text, UINT type = MB_OK);

// No operator is present: boxes take their default answer and modal dialogs
// without a script are cancelled (see Dialog::DoModal).
void SetUnattended(bool unattended);
// True when switched on or when the platform shows nothing (offscreen).
bool IsUnattended();

// The answers a box of this type offers, in button order.
QList<int> MessageBoxAnswers(UINT type);
// The answer of the default button (the first button when the default
// names one the box lacks).
int MessageBoxDefaultAnswer(UINT type);

// One box as a test sees it.
struct MessageBoxRecord {
    QString text;
    QString caption;
    UINT type = MB_OK;
    UINT icon = 0;        // type & MB_ICONMASK
    UINT buttons = MB_OK; // type & MB_TYPEMASK
    int defaultAnswer = IDOK;
    int answer = IDOK;
};

// While alive, answers every message box of the user-interface thread from
// a queue of planned answers or from a callback, and records each box. A box
// with no planned answer left (or a callback answer of 0, or an answer the
// box does not offer) takes its default. The answer kShow lets the box show
// as the operator sees it, headless too, and records the answer it gets.
// Scripts nest; the newest answers.
class MessageBoxScript {
public:
    using Answerer = std::function<int(const MessageBoxRecord& box)>;
    static constexpr int kShow = -1;

    explicit MessageBoxScript(const QList<int>& answers = {});
    explicit MessageBoxScript(Answerer answerer);
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;

    void Plan(int answer);
    // Planned answers not used yet.
    int Planned() const { return static_cast<int>(m_answers.size()); }
    const QList<MessageBoxRecord>& Boxes() const { return m_boxes; }

private:
    friend int MessageBox(QWidget*, const QString&, const QString&, UINT);
    int Answer(MessageBoxRecord box);
    int Record(MessageBoxRecord box, int answer);

    QList<int> m_answers;
    Answerer m_answerer;
    QList<MessageBoxRecord> m_boxes;
};

// Sounds: QApplication::beep on this platform. Neither blocks (Beep does not
// wait out its duration) and both are silent without a display.
void MessageBeep(UINT kind);
void Beep(DWORD frequency, DWORD duration);

struct BeepCall {
    bool tone = false; // Beep(frequency, duration) rather than MessageBeep(kind)
    UINT kind = 0;
    DWORD frequency = 0;
    DWORD duration = 0;
};

// While alive, records every MessageBeep and Beep of any thread.
class BeepRecorder {
public:
    BeepRecorder();
    ~BeepRecorder();
    BeepRecorder(const BeepRecorder&) = delete;
    BeepRecorder& operator=(const BeepRecorder&) = delete;

    QList<BeepCall> Calls() const;

private:
    friend void MessageBeep(UINT);
    friend void Beep(DWORD, DWORD);
    QList<BeepCall> m_calls;
};
