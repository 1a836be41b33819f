#pragma once
// "AS1 MP Commands": the command strings with which the host drives the
// laser scanner on an AT9x0 tracker, listed for copying to the clipboard.
#include "framework/ui/dialog.h"

#include <QStringList>

class FancyList;
class TrackerLowLevel;

class DRDSScannerProfiles : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 291;
    static constexpr int IDC_COMMANDS = 3405;
    static constexpr int IDC_COPY = 3406;

    explicit DRDSScannerProfiles(TrackerLowLevel* driver, QWidget* parent = nullptr);

    FancyList* List() const { return m_list; }

    TrackerLowLevel* driver;
    // Filled by the opener, listed in this order.
    QStringList commands;

protected:
    bool OnInitDialog() override;

private:
    FancyList* m_list;
};
