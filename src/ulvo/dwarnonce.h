#pragma once
// A warning the operator can switch off for good: the text with a check box
// "Do not show this warning again". The choice is kept in the settings
// (section "WarnOnce") under the warning's key.
#include "framework/ui/dialog.h"

class DWarnOnce : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 29004;
    static constexpr int IDC_TEXT = 29005;
    static constexpr int IDC_DONT_SHOW = 29006;

    DWarnOnce(const QString& key, const QString& text, QWidget* parent = nullptr);

    // Shows the warning modally unless it was switched off under the key.
    static void Warn(const QString& key, const QString& text, QWidget* parent = nullptr);
    static bool IsSwitchedOff(const QString& key);

    int dontShowAgain = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;

private:
    QString m_key;
    QString m_text;
};
