#pragma once
// What the tracker wrapper and its driver callback need of the object that
// owns the wrapper (the tracker service facade): the program's messenger,
// the operator's lights, the quiet-mode settings and the one process the
// facade runs for a driver. The wrapper never deletes its owner.
class TkrProcessEndState;
class UBMessenger;

class TrackerWrapperOwner {
public:
    // The program's report interface; the wrapper relays the driver's
    // reports to it. Null when the owner has none.
    virtual UBMessenger* GetMessenger() = 0;

    // The big beam light: red, yellow, green by interferometer, green by ADM.
    virtual void OnBeamBreak() = 0;
    virtual void OnBeamReturn() = 0;
    virtual void OnBeamSetIFM() = 0;
    virtual void OnBeamSetADM() = 0;

    // The small weather-source light.
    virtual void OnSmallAuxLightGreen() = 0;
    virtual void OnSmallAuxLightRed() = 0;
    virtual void OnSmallAuxLightYellow() = 0;

    // The quiet-mode settings the program builds its result processors from;
    // the minimum value is metres.
    virtual void SetQuietMode(bool quietMode) = 0;
    virtual void SetQuietModeMin(bool quietModeMin) = 0;
    virtual void SetQuietModeMinVal(double quietModeMinVal) = 0;

    // An ADM search and lock around the current direction, run as the
    // owner's drive process. Radius and seed distance are inches.
    virtual bool ADMSearchLock(TkrProcessEndState& endState, double radius, double seedDistance,
                               long timeOut) = 0;

protected:
    ~TrackerWrapperOwner() = default;
};
