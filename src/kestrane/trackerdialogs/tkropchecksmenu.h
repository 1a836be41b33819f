#pragma once
// What the check and compensation menus share: group boxes side by side,
// each holding buttons that start one Tracker Pilot wizard, the common
// look as they open and their window placement.
#include "framework/ui/dialog.h"

#include <functional>

class TkrOpChecksMenu : public Dialog {
    Q_OBJECT
public:
    // One button: its id, caption and the id of the group box it sits in.
    struct Button {
        int id;
        const char* caption;
        int group;
    };

    // Group boxes; the menus' templates give them no ids of their own.
    static constexpr int kFirstGroup = 100;

protected:
    // An empty key keeps no placement.
    TkrOpChecksMenu(int idd, const QString& caption, const QString& persistKey, QWidget* parent);

    // Group kFirstGroup + n in column n.
    void AddGroups(const QStringList& titles);
    // The button at the foot of its group; without a command it does nothing.
    void AddWizardButton(const Button& button, std::function<void()> run = {});

    bool OnInitDialog() override;

private:
    QHash<int, int> m_rows; // group -> next row
};
