/*
 * Decides how each message box is answered and carries the program's beeps. MessageBox fills a
 * record with the default answer, then asks the newest script, then checks for a closing program,
 * then for a missing operator, and only then opens a real box through showBox. Scripts register
 * themselves in a list that belongs to the user-interface thread and so has no lock. Beeps may
 * come from any thread, so their recorders are guarded by a mutex, and the sound itself is passed
 * to the application's thread.
 */
#include "framework/ui/messagebox.h"

#include "framework/log.h"
#include "framework/settings.h"
#include "framework/ui/dialog.h"
#include "framework/ui/quitmessage.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <atomic>

namespace {

// Atomic, so the switch can be set on one thread and read on another.
std::atomic<bool> g_unattended = false;

// Scripts are installed and consulted on the user-interface thread only.
QList<MessageBoxScript*>& scripts() {
    static QList<MessageBoxScript*> list;
    return list;
}

// Guards both the list of recorders and the calls each recorder holds.
QMutex& beepMutex() {
    static QMutex mutex;
    return mutex;
}

QList<BeepRecorder*>& recorders() {
    static QList<BeepRecorder*> list;
    return list;
}

// False as well when there is no application or it is a plain QCoreApplication, since neither can
// show widgets. The cast comes first, so a null application is never asked for its thread.
bool onUserInterfaceThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread();
}

// An empty name, as before a QGuiApplication exists, counts as headless too.
bool headlessPlatform() {
    const QString platform = QGuiApplication::platformName();
    return platform.isEmpty() || platform == QLatin1String("offscreen") ||
           platform == QLatin1String("minimal");
}

QString answerName(int answer) {
    switch (answer) {
    case IDOK:
        return QStringLiteral("OK");
    case IDCANCEL:
        return QStringLiteral("Cancel");
    case IDABORT:
        return QStringLiteral("Abort");
    case IDRETRY:
        return QStringLiteral("Retry");
    case IDIGNORE:
        return QStringLiteral("Ignore");
    case IDYES:
        return QStringLiteral("Yes");
    case IDNO:
        return QStringLiteral("No");
    default:
        return QString::number(answer);
    }
}

// IDOK has no case of its own and takes the default branch.
QMessageBox::StandardButton standardButton(int answer) {
    switch (answer) {
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon standardIcon(UINT icon) {
    switch (icon) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

void logUnattended(const MessageBoxRecord& box) {
    const QString line = QStringLiteral("Message box \"%1\": %2 [answer: %3]")
                             .arg(box.caption, box.text, answerName(box.answer));
    if (box.icon == MB_ICONHAND)
        AppLog::Error(line);
    else if (box.icon == MB_ICONEXCLAMATION)
        AppLog::Warning(line);
    else
        AppLog::Info(line);
}

// Brings a box up as it shows, its owner's window with it, above the
// windows of other programs that may cover the owner (another instance's
// main window). It stays above its owner, whose transient window it is, and
// no more: the windows of other programs may cover it again.
class ComesUpOnTop : public QObject {
public:
    ComesUpOnTop(QWidget& box, QWidget* owner) : m_owner(owner) { box.installEventFilter(this); }

protected:
    // The owner is raised first, so that the box, raised after it, ends on top. The event is only
    // observed: the base class returns false and the box still handles its own show event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* box = static_cast<QWidget*>(watched);
            if (m_owner)
                m_owner->raise();
            box->raise();
            box->activateWindow();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_owner;
};

int showBox(QWidget* parent, const MessageBoxRecord& box) {
    // Like a modal dialog, the box blocks its owner chain only: without an
    // owner given it belongs to the modal dialog running. Should the owner go
    // while the box is open, the box goes with it, and the caller has the
    // box's cancel.
    QWidget* owner = parent ? parent->window() : ModalOwner();
    // A box belongs to a window of the program, which it stays above.
    if (!owner)
        owner = QApplication::activeWindow();
    const QPointer<QMessageBox> dialog = new QMessageBox(owner);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(box.caption);
    dialog->setText(box.text);
    dialog->setIcon(standardIcon(box.icon));
    const QList<int> answers = MessageBoxAnswers(box.type);
    for (int answer : answers) {
        QPushButton* button = dialog->addButton(standardButton(answer));
        if (answer == box.defaultAnswer)
            dialog->setDefaultButton(button);
    }
    // Must live until the loop returns, because the filter stops working when this object is
    // destroyed.
    const ComesUpOnTop onTop(*dialog, owner);
    RunWindowLoop(dialog.data());
    // The owner raised as the box showed may cover a process's dialog.
    RaiseDialogsWaitedApart();
    // A box destroyed with its owner, or closed without a button, yields NoButton. That matches no
    // entry in the loop below, so the caller gets IDCANCEL if the box offers it, else the default:
    // a destroyed MB_YESNO box with MB_DEFBUTTON2 answers IDNO.
    const QMessageBox::StandardButton clicked =
        dialog ? dialog->standardButton(dialog->clickedButton()) : QMessageBox::NoButton;
    delete dialog.data();
    for (int answer : answers) {
        if (standardButton(answer) == clicked)
            return answer;
    }
    return answers.contains(IDCANCEL) ? IDCANCEL : box.defaultAnswer;
}

// Silent without a QApplication or a display. On another thread the beep is queued to the
// application's thread, so the caller does not wait for it.
void soundBeep() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app) || headlessPlatform())
        return;
    if (QThread::currentThread() == app->thread())
        QApplication::beep();
    else
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}

} // namespace

void SetUnattended(bool unattended) {
    g_unattended = unattended;
}

bool IsUnattended() {
    return g_unattended || headlessPlatform();
}

QList<int> MessageBoxAnswers(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

// The default-button bits give a zero-based index into the answers. MB_YESNO | MB_DEFBUTTON2 is
// 0x104, so the index is 0x100 >> 8 = 1 and the answer IDNO. With MB_DEFBUTTON3 the index 2 is
// past the two answers, and IDYES is taken.
int MessageBoxDefaultAnswer(UINT type) {
    const QList<int> answers = MessageBoxAnswers(type);
    const qsizetype index = (type & MB_DEFMASK) >> 8;
    return index < answers.size() ? answers.at(index) : answers.first();
}

int MessageBox(const QString& text, const QString& caption, UINT type) {
    return MessageBox(nullptr, text, caption, type);
}

int MessageBox(QWidget* parent, const QString& text, const QString& caption, UINT type) {
    MessageBoxRecord box;
    box.text = text;
    // A box given no caption is captioned with the program's name, as every
    // other box of the program is.
    box.caption = caption.isEmpty() ? AppSettings::ApplicationName() : caption;
    box.type = type;
    box.icon = type & MB_ICONMASK;
    box.buttons = type & MB_TYPEMASK;
    box.defaultAnswer = MessageBoxDefaultAnswer(type);
    box.answer = box.defaultAnswer;
    // A box cannot be shown from a reader thread; it answers as if unattended.
    const bool userInterface = onUserInterfaceThread();
    // Scripts come before the closing and unattended checks, so a test gets its planned answers in
    // those states too. When kShow is answered, the box is recorded only after it closes; the
    // script must therefore outlive the box.
    if (userInterface && !scripts().isEmpty()) {
        MessageBoxScript& script = *scripts().last();
        const int answer = script.Answer(box);
        if (answer != MessageBoxScript::kShow)
            return answer;
        return script.Record(box, showBox(parent, box));
    }
    // A type without Cancel, such as MB_YESNO, keeps its default answer here.
    if (userInterface && (ProgramClosing() || QuitMessagePosted())) {
        // A box opened now would hold the close; it answers as cancelled.
        if (MessageBoxAnswers(type).contains(IDCANCEL))
            box.answer = IDCANCEL;
        logUnattended(box);
        return box.answer;
    }
    if (!userInterface || IsUnattended()) {
        logUnattended(box);
        return box.answer;
    }
    return showBox(parent, box);
}

// The owner is looked up only on the user-interface thread, as widgets may not be touched from
// another. Elsewhere it stays null, which does no harm because MessageBox then shows nothing.
int AfxMessageBox(const QString& text, UINT type) {
    QWidget* owner = nullptr;
    if (onUserInterfaceThread()) {
        owner = ModalOwner();
        if (!owner)
            owner = QApplication::activeWindow();
    }
    return MessageBox(owner, text, AppSettings::ApplicationName(), type);
}

MessageBoxScript::MessageBoxScript(const QList<int>& answers) : m_answers(answers) {
    scripts().append(this);
}

MessageBoxScript::MessageBoxScript(Answerer answerer) : m_answerer(std::move(answerer)) {
    scripts().append(this);
}

MessageBoxScript::~MessageBoxScript() {
    scripts().removeOne(this);
}

void MessageBoxScript::Plan(int answer) {
    m_answers.append(answer);
}

// A callback takes precedence over the queue, which is then not used at all. An answer of 0, also
// the result of an empty queue, quietly means the default; any other answer the box lacks logs a
// warning and takes the default as well. IDYES planned for an MB_OKCANCEL box thus gives IDOK,
// unless the type names another default.
int MessageBoxScript::Answer(MessageBoxRecord box) {
    int planned = 0;
    if (m_answerer)
        planned = m_answerer(box);
    else if (!m_answers.isEmpty())
        planned = m_answers.takeFirst();
    // Returned without recording, since the operator's answer is not known yet; MessageBox calls
    // Record once it is.
    if (planned == kShow)
        return kShow;
    if (MessageBoxAnswers(box.type).contains(planned))
        box.answer = planned;
    else if (planned != 0)
        AppLog::Warning(QStringLiteral("Message box \"%1\" has no button for answer %2; "
                                       "it takes its default")
                            .arg(box.caption)
                            .arg(planned));
    m_boxes.append(box);
    return box.answer;
}

int MessageBoxScript::Record(MessageBoxRecord box, int answer) {
    box.answer = answer;
    m_boxes.append(box);
    return answer;
}

// The call is recorded before soundBeep looks for a display, so headless tests see it as well.
// Only the newest recorder gets it, and the lock is released before the sound is made.
void MessageBeep(UINT kind) {
    BeepCall call;
    call.kind = kind;
    {
        QMutexLocker lock(&beepMutex());
        if (!recorders().isEmpty())
            recorders().last()->m_calls.append(call);
    }
    soundBeep();
}

void Beep(DWORD frequency, DWORD duration) {
    BeepCall call;
    call.tone = true;
    call.frequency = frequency;
    call.duration = duration;
    {
        QMutexLocker lock(&beepMutex());
        if (!recorders().isEmpty())
            recorders().last()->m_calls.append(call);
    }
    soundBeep();
}

BeepRecorder::BeepRecorder() {
    QMutexLocker lock(&beepMutex());
    recorders().append(this);
}

BeepRecorder::~BeepRecorder() {
    QMutexLocker lock(&beepMutex());
    recorders().removeOne(this);
}

// Returns a copy made under the lock, because another thread may append a call while the caller
// reads.
QList<BeepCall> BeepRecorder::Calls() const {
    QMutexLocker lock(&beepMutex());
    return m_calls;
}
