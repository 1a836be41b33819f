#pragma once
// Keeps a resizable dialog's controls with its edges. A control anchored to
// both opposite edges grows with the dialog; one anchored to the right or
// bottom edge alone moves with it. Controls that sit in the dialog's layouts
// are sized by those layouts, so for them the anchors set the stretch; free
// controls are moved and sized from the snapshot taken at the start.
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>

class Dialog;
class QWidget;

class DialogAnchorMgr {
public:
    static constexpr int kLeft = 0x1;
    static constexpr int kTop = 0x2;
    static constexpr int kRight = 0x4;
    static constexpr int kBottom = 0x8;

    DialogAnchorMgr() = default;
    DialogAnchorMgr(const DialogAnchorMgr&) = delete;
    DialogAnchorMgr& operator=(const DialogAnchorMgr&) = delete;

    // Anchors control `id` of the dialog (the dialog the first call names).
    bool SetAnchors(Dialog* dialog, int id, int flags);
    bool SetAnchors(QWidget* control, int flags);
    // Remembers the dialog's size and every free control's rectangle.
    void TakeInitialSnapshot();
    // Places the free controls for the dialog's present size.
    void UpdateControlsForCurrentDialogSize();

private:
    struct Anchor {
        QPointer<QWidget> control;
        int flags = 0;
        QRect initial;
        bool laidOut = false;
    };

    QPointer<QWidget> m_dialog;
    QList<Anchor> m_anchors;
    QSize m_initialSize;
};
