#pragma once
// What the driver callback hands to the one process that runs: the driver's
// texts, progress and data. The process implements it; the callback reaches
// it through the wrapper's process manager and never owns it.
#include <QString>

class TkrDataSet;

class RunningProcessLink {
public:
    virtual bool DriverSetPromptText(const QString& text) = 0;
    virtual bool DriverSetStatusText(const QString& text) = 0;
    virtual bool SetProgressRange(int high, int low) = 0;
    virtual bool SetProgress(int pos) = 0;
    virtual bool SetBufferText(const QString& text) = 0;
    virtual bool SetBufferProgress(int pos, int high, int low) = 0;
    // True when the driver's data goes past the process to the wrapper.
    virtual bool PassesDataThrough() = 0;
    // The driver's data, taken by the process as one running step of it.
    virtual bool OnDriverData(TkrDataSet& data) = 0;
    // The driver's scan ended by itself, at the point limit it was given:
    // no more data follows.
    virtual void OnDriverScanEnded() = 0;

protected:
    // Never deleted through the link: the process manager owns the process.
    ~RunningProcessLink() = default;
};
