#pragma once
// The simplest process: shows the progress dialog with a busy slider while
// an outside flag stays set, and lets the driver's data through to the host
// meanwhile.
#include "kestrane/process/notificationobject.h"

class BlockingWithUI : public NotificationObject {
public:
    BlockingWithUI() = default;
    ~BlockingWithUI() override = default;

    NotificationObject* MakeNewCopy() const override;
    // The wrapper sets the texts before the dialog exists; they are kept
    // here and shown when it initialises.
    bool SetTitle(const QString& text) override;
    bool SetPromptText(const QString& text) override;
    bool SetStatusText(const QString& text) override;
    void InitDialog() override;
    // Waits while the flag stays set: true when it cleared, false when the
    // dialog closed first.
    bool Start() override;
    bool PassesDataThrough() override { return true; }

    void SetShowMeasuring(bool show) { m_showMeasuring = show; }

private:
    bool m_showMeasuring = false;
    QString m_title;
    QString m_prompt;
    QString m_status;
};
