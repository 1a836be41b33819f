#pragma once
// A push button that shows a picture and tells its subclass about presses
// and releases of either mouse button; the left click also reaches the
// dialog as the button's command.
#include "framework/object.h"

#include <QIcon>
#include <QPushButton>

class PictureButton : public QPushButton, public CObject {
    Q_OBJECT
    DECLARE_DYNAMIC(PictureButton)
public:
    explicit PictureButton(QWidget* parent = nullptr);

    // Shows the picture of icon resource `iconId`, taken from the program's
    // resources (":/icons/<id>.png"); without one the button keeps its caption.
    // False when no such picture exists.
    bool SetIcon(int iconId);
    int GetIconId() const { return m_iconId; }

    // Mouse buttons, in the order the subclasses override them; the base
    // does nothing.
    virtual void HandleRButton();
    virtual void HandleLButton();
    virtual void HandleRButtonUp();
    virtual void HandleLButtonUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_iconId = 0;
};
