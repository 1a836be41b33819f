#include "kestrane/process/blockingwithui.h"

#include "kestrane/process/dprog.h"

NotificationObject* BlockingWithUI::MakeNewCopy() const {
    NotificationObject* copy = new BlockingWithUI;
    *copy = *this;
    return copy;
}

bool BlockingWithUI::SetTitle(const QString& text) {
    m_title = text;
    return true;
}

bool BlockingWithUI::SetPromptText(const QString& text) {
    m_prompt = text;
    return true;
}

bool BlockingWithUI::SetStatusText(const QString& text) {
    m_status = text;
    return true;
}

void BlockingWithUI::InitDialog() {
    if (!m_dialog)
        return;
    m_dialog->SetWindowText(CaptionFor(m_title));
    m_dialog->StartBusyIndicator();
    m_dialog->SetPromptText(m_prompt);
    m_dialog->SetStatusText(m_status);
    m_dialog->ShowItem(IDOK, false);
}

bool BlockingWithUI::Start() {
    if (m_showMeasuring)
        ShowMeasuring();
    while (m_waitFlag && *m_waitFlag) {
        if (!WaitPass(0.1))
            return Finish(false);
    }
    return Finish(true);
}
