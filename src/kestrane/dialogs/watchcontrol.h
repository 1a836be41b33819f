#pragma once
// A static control that shows text boxes over its rectangle on a coloured
// ground, keeping its distances to the edges of its dialog as the dialog is
// resized. The dialog that holds it fills the boxes' lines and colours and
// calls Draw from its own paint, size and timer handlers.
#include "framework/grid/gridtypes.h"
#include "kestrane/dialogs/textbox.h"
#include "ulvo/ulvoobarray.h"

#include <QWidget>

class QPainter;

class WatchControl : public QWidget {
    Q_OBJECT
public:
    explicit WatchControl(QWidget* parent = nullptr);
    ~WatchControl() override;

    // Records the distances of the control to the edges of the dialog's
    // client area; Draw keeps them from then on.
    void Init(QWidget* dialog);
    // Deletes every box.
    void Clear();
    // One box over the whole control.
    void ConfigureFull();
    // Box 0 left of split (a fraction of the width), box 1 right of it.
    void Configure2Columns(double split);
    // Box 0 above split (a fraction of the height), box 1 below it.
    void Configure2Rows(double split);
    // Places the control by its margins in the dialog as it is now and
    // paints the ground and the boxes. A control that sits in a layout is
    // placed by the layout, which keeps the controls beside it clear of it.
    void Draw(QWidget* dialog);
    // The ground and every box's fill.
    void SetBkColor(COLORREF colour);
    // The text colour and every box's text.
    void SetTxtColor(COLORREF colour);
    // Fills area with the ground and draws the boxes into it, in order.
    void Paint(QPainter& painter, const QRect& area);

    UlvoObArray<TextBox> boxes{RUNTIME_CLASS(TextBox)}; // owned
    int marginTop = 0;
    int marginBottom = 0;
    int marginLeft = 0;
    int marginRight = 0;
    COLORREF backColour = RGB(128, 128, 128);
    COLORREF textColour = RGB(0, 0, 0);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void AddBox(const Vector2D& topLeft, const Vector2D& bottomRight);
    bool InLayout() const;
};
