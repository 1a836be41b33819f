// A host's point waits for its reflector under its progress dialog while
// the profile editor is open; the operator opens the editor's Help Notes
// and answers the box. The box raised the editor as it showed: once it is
// answered, the progress dialog is above the editor again, so the operator
// sees why the main window takes no input.
#include "framework/ui/messagebox.h"
#include "hostrequesttestkit.h"
#include "kestrane/process/dprog.h"
#include "support/operatorinput.h"
#include "support/whenseen.h"
#include "ulvo/ulvolang.h"
#include "vantorel/profiles/dmeasentities.h"

#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

using namespace apptest;

namespace processdialogsight {

// A discrete point that takes samples until it is stopped.
class HeldPointSim : public RequestSim {
public:
    using RequestSim::RequestSim;
    bool MeasureDiscretePt(double rate, int, bool onController) override {
        return RequestSim::MeasureDiscretePt(rate, 1'000'000, onController);
    }
};

// The windows raised, in order.
class RaiseLog : public QObject {
public:
    void Watch(QWidget& window, const QString& name) {
        window.installEventFilter(this);
        m_names.insert(&window, name);
    }
    QStringList raised;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange)
            raised << m_names.value(watched);
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<QObject*, QString> m_names;
};

QMessageBox* OpenBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

class ProcessDialogSightProgram : public HostRequestTest {};

TEST_F(ProcessDialogSightProgram, TheProgressDialogIsAboveTheEditorOnceTheEditorsBoxIsAnswered) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<HeldPointSim>();
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("Single Pt. To VX"), reply))
            << reply.toStdString();
        ASSERT_TRUE(Store().PopProfileEditor());
        QPointer<Dialog> editor = Store().Editor();
        ASSERT_FALSE(editor.isNull());

        RaiseLog log;
        log.Watch(*editor, QStringLiteral("editor"));
        QPointer<DProg> progress;
        bool answered = false;
        QStringList raisedWhileOpen;
        MessageBoxScript answers([&](const MessageBoxRecord&) {
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                raisedWhileOpen = log.raised;
                OperatorKey(box, Qt::Key_Return);
                answered = true;
            });
            return MessageBoxScript::kShow;
        });
        OnProcessDialog([&](DProg& shown) {
            progress = &shown;
            log.Watch(shown, QStringLiteral("progress"));
            ASSERT_FALSE(editor.isNull());
            OperatorClick(editor->GetDlgItem(DMeasEntities::IDC_HELP_NOTES));
        });
        const int measure = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(PumpUntil([&] { return answered && OpenBox() == nullptr; }, 30.0));
        ASSERT_FALSE(progress.isNull());
        EXPECT_TRUE(progress->isVisible());
        // The box brought the editor up with it; once answered, the progress
        // dialog came back above it.
        EXPECT_TRUE(raisedWhileOpen.contains(QStringLiteral("editor")))
            << raisedWhileOpen.join(',').toStdString();
        ASSERT_FALSE(log.raised.isEmpty());
        EXPECT_EQ(log.raised.last(), QStringLiteral("progress"))
            << log.raised.join(',').toStdString();

        QString error;
        ASSERT_TRUE(
            host->sim->Send(QStringLiteral("VXIPInstrumentAction #900 actionCode=5"), &error))
            << error.toStdString();
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(measure).isEmpty(); }, 30.0));
        if (editor)
            editor->DestroyWindow();
    });
}

} // namespace processdialogsight
