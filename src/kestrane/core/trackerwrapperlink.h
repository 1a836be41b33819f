#pragma once
// What a result processor asks of the tracker wrapper whose process it
// serves. The wrapper implements it and the running process hands it to the
// processor; a processor without one measures as for a 3D target and
// reports to no RMS monitor.
class TrackerWrapperLink {
public:
    // The active reflector is a 6D reflector.
    virtual bool IsActiveTarget6D() = 0;
    // Shows a point's RMS (metres) in the RMS monitor when that is open and
    // returns its verdict; true when the monitor is closed. False rejects
    // the point.
    virtual bool ShowRMSInMonitor(double rms) = 0;

protected:
    // Never deleted through the link: the wrapper outlives its processes.
    ~TrackerWrapperLink() = default;
};
