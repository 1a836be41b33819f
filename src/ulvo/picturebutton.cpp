#include "ulvo/picturebutton.h"

#include "framework/ui/sharedicons.h"

#include <QFile>
#include <QMouseEvent>
#include <QPointer>

IMPLEMENT_DYNAMIC(PictureButton, CObject)

PictureButton::PictureButton(QWidget* parent) : QPushButton(parent) {
    // The right button belongs to the subclasses, not to a context menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

bool PictureButton::SetIcon(int iconId) {
    m_iconId = iconId;
    const QString path = QStringLiteral(":/icons/%1.png").arg(iconId);
    if (!QFile::exists(path)) {
        setIcon(QIcon());
        return false;
    }
    setIcon(SharedIcons::FromFile(path));
    return true;
}

void PictureButton::HandleRButton() {}
void PictureButton::HandleLButton() {}
void PictureButton::HandleRButtonUp() {}
void PictureButton::HandleLButtonUp() {}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        HandleRButton();
        return;
    }
    // The command may close the dialog and take the button with it.
    const QPointer<PictureButton> self(this);
    QPushButton::mousePressEvent(event);
    if (self && event->button() == Qt::LeftButton)
        HandleLButton();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        HandleRButtonUp();
        return;
    }
    const QPointer<PictureButton> self(this);
    QPushButton::mouseReleaseEvent(event);
    if (self && event->button() == Qt::LeftButton)
        HandleLButtonUp();
}
