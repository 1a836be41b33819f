#pragma once
// The stable-point acquisition: the operator carries the reflector from nest
// to nest, and each time it has left its last place and come to rest a point
// is measured, on one face or on both, and handed to the result processor.
// The processor's stored data set carries the progress, so a pause and a
// resume go on with the point where the process stopped. The same loop
// measures the points of the operation's planes.
#include "kestrane/process/singleptno.h"

#include <optional>

class MAcquisition;
class MParamBool;
class MParamCombo;
class MParamDouble;
class MParamDoubleLength;

class StablePtNO : public SinglePtNO {
public:
    StablePtNO();
    ~StablePtNO() override = default;

    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool Start() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTrackerEvent(int event) override;
    bool OnData(TkrDataSet& samples) override;

    // The point loop; also the continuation after a pause.
    virtual bool MeasurePoints();
    // The waits, the measurement and the hand-over of one point.
    bool MeasureStablePoint(int samples);

protected:
    // The point cells the stable point shares with the discrete point; the
    // stability cells are null for an acquisition that has none.
    struct PointCells {
        const MParamDouble* ppmTolerance = nullptr;
        const MParamBool* frontBack = nullptr;
        const MParamCombo* sendFtBkPointsAs = nullptr;
        const MParamBool* autoOutlierRejection = nullptr;
        const MParamDouble* autoOutlierThreshold = nullptr;
        const MParamDouble* stableTime = nullptr;
        const MParamDoubleLength* stableSpace = nullptr;
        const MParamDoubleLength* minMoveFromPrevPt = nullptr;
        const MParamBool* measureWhenBeamFound = nullptr;
    };
    PointCells Cells() const;
    bool FrontBack() const;
    // Both faces averaged into one point.
    bool SingleAvg() const;
    bool OnController() const;
    int Points() const;
    // Stored points that make the acquisition: each face counts with
    // "Separate Obs".
    int Needed() const;
    // The number of the point being measured.
    int PointNumber() const;
    // Samples the processor collects for one point.
    int SamplesPerPoint() const;
    void ForceControllerSampling();
    // The prompt and the RMS monitor's label; the point forms only when
    // `planes` is false.
    void ShowPointTexts(bool planes);
    QString SecondFacePrompt() const;
    void SetProgressRangeForPoint();
    // The processor takes one face; the process's end follows a refusal of
    // a one-point acquisition.
    bool HandOver(bool secondFace, bool firstOfTwo, bool average);
    bool HandOverOrEnd(bool secondFace, bool firstOfTwo, bool average);
    // Waits for the processor to hold the whole point.
    enum class Completion { Complete, Paused, Gone, NotAwaited };
    Completion WaitForPointComplete();
    // What the step returns when no point is to be measured now (the run
    // has ended or is paused); nothing when the point goes on.
    std::optional<bool> PointBlocked();
    // Samples still to take for the next point.
    int SamplesForNextPoint() const;
    // The second face of a two-face point, once the tracker has changed
    // face: its measurement and its hand-over. A failed measurement turns
    // the tracker back, as the process's own move.
    bool MeasureSecondFace(double rate, int samples, bool onController, bool average);
    void SetLastGoodPosition();
    // The continue step up to the point loop; false when the loop is not
    // to run (a preparation goes on).
    bool PrepareResume();

    // The radius within which the reflector counts as still (metres).
    double StableSpace() const;
    // A pending second face as the point step comes to it again. An
    // averaged point drops its first face and turns back to it, to be
    // measured whole (nothing when the turn went; false when it did not).
    // Separate faces go on with the second face only while the reflector
    // stands where the first face was measured; otherwise the point fails
    // (false).
    std::optional<bool> ResumePendingFace();
    // The tracker turns as the process's own move, not the operator's.
    bool TurnFace();

    // The tracker is on the second face of a point whose second face is
    // still to be measured: a pause during that face's samples leaves it
    // so, and the resume measures the point again (see ResumePendingFace).
    bool m_secondFacePending = false;
    // Measures the pending second face; true when its samples were cut
    // short by a pause or a newer run, so the face stays pending for the
    // resume, false when the point goes on (measured says how).
    bool SecondFaceStaysPending(double rate, int samples, bool onController, bool average,
                                bool& measured);

private:
    bool MeasurePendingSecondFace(int samples);
    // The second face, the wait for the whole point, the turn back to the
    // first face and what follows every point.
    bool SecondFaceAndAfter(double rate, int samples, bool onController, bool average);
    bool AfterPoint();
};
