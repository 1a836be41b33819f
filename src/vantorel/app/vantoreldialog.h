#pragma once
// What the program's dialogs share: they open in the operator's
// user-interface font, show the program's small icon, and keep their window
// rectangle in section "windows" under their own key with their placement
// option.
#include "framework/ui/dialog.h"

class VantorelDialog : public Dialog {
    Q_OBJECT
public:
    // Placement options: the position of a dialog of fixed size, kept on a
    // screen; the whole rectangle of one the operator resizes.
    static constexpr int kFixedSize = 9;
    static constexpr int kResizable = 15;

    using Dialog::Dialog;

    // Opens in the user-interface font.
    int DoModal();

    // Restores the rectangle when shown, saves it when hidden.
    void setVisible(bool visible) override;

protected:
    // The program's small icon (resource 128) as the window's icon.
    void SetSmallIcon();
    void KeepWindowRect(const QString& key, int options);

private:
    QString m_rectKey;
    int m_rectOptions = kFixedSize;
};
