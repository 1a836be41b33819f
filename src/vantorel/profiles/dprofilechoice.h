#pragma once
// What the dialogs that choose the store's profile for a purpose share: a
// list of profiles (each item's data the profile's store index) with OK and
// Cancel. OK keeps the selected item's text as the store's name for the
// purpose; with nothing selected the name stays.
#include "vantorel/app/vantoreldialog.h"

class MeasProfileWrapper;

class DProfileChoice : public VantorelDialog {
    Q_OBJECT
public:
    virtual void FillProfileList() = 0;

protected:
    DProfileChoice(int idd, int listId, const QString& caption, const QString& persistKey,
                   QWidget* parent);

    // The store's name the choice sets.
    virtual QString& ChosenName(MeasProfileWrapper& store) const = 0;

    bool OnInitDialog() override;
    void OnOK() override;

private:
    int m_listId;
};
