#pragma once
// The in-place drop-down list of a combo cell. Closing its list (with a
// choice or without) ends the edit.
#include <QComboBox>

class GridInPlaceList : public QComboBox {
    Q_OBJECT
public:
    explicit GridInPlaceList(QWidget* parent = nullptr);
    void hidePopup() override;

signals:
    void closedUp();
};
