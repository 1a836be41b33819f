#pragma once
// A question answered with a line of text: the prompt above an edit that
// holds the proposed answer, with OK and Cancel.
#include <QString>

class QWidget;

// The dialog's id and its controls.
constexpr int kAskUserDialogId = 29002;
constexpr int kAskUserPromptId = 1000;
constexpr int kAskUserAnswerId = 1001;

// True when the operator confirmed with OK; answer then holds the edit's
// text. After Cancel (or unattended) answer keeps the proposal it came with.
bool AskUser(const QString& prompt, QString& answer, QWidget* parent = nullptr);
