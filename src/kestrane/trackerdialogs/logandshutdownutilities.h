#pragma once
// What the LMF trackers' utilities menus share: one button has the tracker
// write its log file and closes the menu, the other shuts the tracker down,
// closes the menu and ends the program. Each family's menu names its own
// template, caption, placement and button ids, and writes the log file
// through its own driver class (LogAndShutDownUtilitiesOf).
#include "framework/ui/dialog.h"

#include <QString>

class TrackerLowLevel;

class LogAndShutDownUtilities : public Dialog {
    Q_OBJECT
public:
    struct Layout {
        int idd;
        const char* caption;
        const char* persistKey;
        int logFileButton;
        int shutDownButton;
    };

protected:
    LogAndShutDownUtilities(TrackerLowLevel* driver, const Layout& layout, QWidget* parent);

    bool OnInitDialog() override;
    virtual void GenerateLogFile() = 0;

private:
    void OnGenerateLogFile();
    void OnShutDownTracker();

    TrackerLowLevel* m_driver;
};

// The menu of a family whose driver class writes the log file.
template <class Driver> class LogAndShutDownUtilitiesOf : public LogAndShutDownUtilities {
protected:
    LogAndShutDownUtilitiesOf(Driver* driver, const Layout& layout, QWidget* parent)
        : LogAndShutDownUtilities(driver, layout, parent), m_driver(driver) {}

    void GenerateLogFile() override {
        if (m_driver)
            m_driver->GenerateLogFile();
    }

private:
    Driver* m_driver;
};
