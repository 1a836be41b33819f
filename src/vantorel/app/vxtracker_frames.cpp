// Measured 6D frames to the host: single frames, frame updates and frame
// scans, the capture of a raw or base frame for the caller instead of the
// host, and the checks of a 6D frame measurement's setup.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"
#include "ulvo/vectorarray.h"
#include "ulvo/vxipgeom.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/doffsetframe.h"
#include "vantorel/profiles/dsetprobefaceoffsetframe.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <memory>

namespace {

// The acquisition mode of discrete single points.
constexpr int kSinglePointMode = 0;

// How often the raw-frame wait looks for its frame, seconds.
constexpr double kRawFrameStep = 0.05;

} // namespace

// Tells SendFrameUpdate whether to leave a frame to the next observation. False whenever a service
// is absent, nothing is being measured or there is no current operation.
bool VXTracker::PollingOperationRunning() const {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!box || !store || !box->IsMeasuring())
        return false;
    // The caller owns the object GetCurrentOperation returns, so it is held here to be freed on
    // return.
    std::unique_ptr<MOperation> operation(store->GetCurrentOperation());
    return operation && operation->PollOnly();
}

// ---- Senders ------------------------------------------------------------------------------

bool VXTracker::SendMeasuredFrame(VXInstBase*, Transform& frame, float* radial, float* planar,
                                  const QString& suffix, QStringList& notes, int probeModel,
                                  int increment, int description) {
    // Captures come before the connection test, so a caller can collect a frame with no host
    // connected. If both flags are set, this frame becomes the raw one and the next the base one.
    // The frame is stored before the flag drops, because the waiting methods take a cleared flag
    // as proof that the frame is there.
    if (m_captureRawFrame) {
        m_rawFrame = frame;
        m_captureRawFrame = false;
        return true;
    }
    if (m_captureBaseFrame) {
        m_baseFrame = frame;
        m_captureBaseFrame = false;
        return true;
    }
    if (!IsConnectedToVX())
        return false;
    TkrUserBox* box = VantorelApp::TrackerService();
    VXIPGeomFrame packet;
    // A suffix that starts with its own separator ("_offset") takes no
    // second one.
    if (suffix.isEmpty())
        packet.name = m_targetName;
    else if (suffix.startsWith(QLatin1Char('_')))
        packet.name = m_targetName + suffix;
    else
        packet.name = QStringLiteral("%1_%2").arg(m_targetName, suffix);
    // The dialog's collection wins over the stored one, whereas frame updates and frame scans use
    // m_collectionName directly.
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    packet.collection = dialog ? dialog->GetCollectionName() : m_collectionName;
    packet.transform = frame;
    packet.radialOffset = radial ? *radial : 0.0f;
    packet.planarOffset = planar ? *planar : 0.0f;
    // Needs the caller's wish, a tracker object and that object's consent. Any one missing sends
    // the frame without the probe model.
    packet.probeModel = probeModel && box && box->IsOKToSend6DProbeModel();
    packet.notes = notes;
    if (description)
        AddDescription(packet.notes);
    if (const QString level = LevelCompNote(); !level.isEmpty())
        packet.notes << level;
    // Only the packet's result is returned. The target advances and the UDP copy goes out whether
    // or not the packet was sent.
    const bool sent = GetQuickSock()->SendPacket(packet);
    // Comes after the name was put in the packet, so this frame has the current name and the next
    // frame the new one.
    if (increment)
        AdvanceTarget(1);
    Blast6dUDPData(frame, GetInstrumentUnitFactor(), 1.0, -1.0);
    return sent;
}

// Takes one of three ways: a waiting raw-frame capture, a deferral to the next observation, or a
// packet at once. A base-frame capture is not served here, only by SendMeasuredFrame.
bool VXTracker::SendFrameUpdate(VXInstBase*, Transform& frame, float* radial, float* planar,
                                bool blast, bool description) {
    if (m_captureRawFrame) {
        m_rawFrame = frame;
        m_captureRawFrame = false;
        return true;
    }
    // While a polling operation runs its next observation carries the
    // frame (StoreTkrData).
    if (PollingOperationRunning()) {
        // Only this flag is kept, not the frame or offsets passed in. Several updates before the
        // next observation therefore lead to one packet, and true here means accepted rather than
        // sent.
        m_frameUpdatePending = true;
        return true;
    }
    return SendFrameUpdatePacket(frame, radial, planar, blast, description);
}

// Shared by the direct path and StoreTkrData. It marks the packet as an update and leaves the
// target name where it is.
bool VXTracker::SendFrameUpdatePacket(const Transform& frame, const float* radial,
                                      const float* planar, bool blast, bool description) {
    if (!IsConnectedToVX())
        return false;
    TkrUserBox* box = VantorelApp::TrackerService();
    VXIPGeomFrame packet;
    packet.name = m_targetName;
    packet.collection = m_collectionName;
    packet.transform = frame;
    packet.radialOffset = radial ? *radial : 0.0f;
    packet.planarOffset = planar ? *planar : 0.0f;
    packet.update = true;
    // Some tracker types leave the probe model out of updates even when the tracker object would
    // allow it.
    packet.probeModel = !TrackerTraits(m_trackerType).frameUpdatesOmitProbeModel && box &&
                        box->IsOKToSend6DProbeModel();
    if (description)
        AddDescription(packet.notes);
    const bool sent = GetQuickSock()->SendPacket(packet);
    // The UDP copy is left out while a measurement runs, and it has no part in the returned
    // result.
    if (blast && box && !box->IsMeasuring() && box->IsSendingUpdatesInUDPStream())
        Blast6dUDPData(frame, GetInstrumentUnitFactor(), 1.0, -1.0);
    return sent;
}

// Builds one packet for each frame and hands them to the link together.
bool VXTracker::SendFrameScan(VXInstBase*, TransformArray& frames, DoubleArray& times,
                              float* radial, float* planar, bool offsets) {
    if (!IsConnectedToVX())
        return false;
    // Times are used only when there is one for each frame. With 10 frames and 9 times no packet
    // gets a time stamp, since the pairing would be uncertain.
    const bool timed = times.GetSize() == frames.GetSize();
    const QString object =
        offsets ? QString::asprintf("Object <%s_Offset>", qUtf8Printable(m_groupName))
                : QString::asprintf("Object <%s>", qUtf8Printable(m_groupName));
    CObArray packets(RUNTIME_CLASS(VXIPGeomFrame));
    for (int i = 0; i < frames.GetSize(); ++i) {
        auto* item = new VXIPGeomFrame;
        // Read anew on each pass, because AdvanceTarget at the end of the loop moves the name on.
        // Three frames use three successive names.
        item->name = offsets ? m_targetName + Tr("_offset") : m_targetName;
        item->collection = m_collectionName;
        item->transform = frames[i];
        item->radialOffset = radial ? *radial : 0.0f;
        item->planarOffset = planar ? *planar : 0.0f;
        if (timed)
            item->notes << QString::asprintf("TimeStamp, %f", times[i]);
        item->notes << object;
        packets.Add(item);
        AdvanceTarget(1);
    }
    // The target has advanced once per frame by now, even if the link takes none of the packets.
    return GetQuickSock()->SendPackets(packets) != 0;
}

// Keeps the newest observation and, if SendFrameUpdate left a frame pending, sends it from this
// sample.
void VXTracker::StoreTkrData(TkrData& sample) {
    // The first sample is cloned, later ones are assigned into that same object.
    if (m_latestObservation)
        *m_latestObservation = sample;
    else
        m_latestObservation.reset(sample.MakeNewCopy());
    m_lastDataIs6D = sample.hasRotation;
    if (!m_frameUpdatePending)
        return;
    // Cleared before sending, so one deferral gives one packet even if the send fails.
    m_frameUpdatePending = false;
    float radial = 0.0f;
    float planar = 0.0f;
    // The offsets given to SendFrameUpdate were not kept, so they are worked out again from the
    // active target.
    ActiveTargetOffsets(radial, planar, 0.0f);
    SendFrameUpdatePacket(sample.MakeTransform(), &radial, &planar, false, false);
}

// ---- 6D frame measurements ----------------------------------------------------------------

bool VXTracker::Check6DFrameMeasSetup(bool showMessages, bool frameOperation) {
    // Checks the target first, then the acquisition, then the operation, and stops at the first
    // that does not fit. A missing profile store returns false without a message.
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!store)
        return false;
    // Returns false so that each check can refuse in one statement. The message needs both the
    // caller's consent and tool bar mode to be off.
    const auto refuse = [showMessages](const QString& text, const QString& caption, UINT icon) {
        if (showMessages && !Units::toolBarModeOn)
            MessageBox(text, caption, MB_OK | icon);
        return false;
    };
    const MTarget* target = store->GetActiveTarget();
    if (!target || !target->reflector->is6D)
        return refuse(Tr("Selected target is not a 6D target."), Tr("Wrong Target"), MB_ICONERROR);
    // Owned here and freed on return, unlike the active target above, which is only looked at.
    std::unique_ptr<MAcquisition> acquisition(store->GetCurrentAcquisition());
    if (!acquisition || acquisition->GetAcmode() != kSinglePointMode)
        return refuse(Tr("Selected measurement profile's acquisition is not a discrete(single) "
                         "measurement."),
                      Tr("Wrong Meas Profile"), MB_ICONERROR);
    // MeasureOnlineRawFrame stops at this point, as it does not ask for a frame-sending operation.
    if (!frameOperation)
        return true;
    std::unique_ptr<MOperation> operation(store->GetCurrentOperation());
    if (!operation || !(operation->SendFrames() || operation->SendFrameUpdates()))
        return refuse(Tr("Selected measurement profile's operation is not a frame measurement."),
                      Tr("Wrong Meas Profile"), MB_ICONWARNING);
    return true;
}

// Raises the capture flag, measures once and waits for SendMeasuredFrame or SendFrameUpdate to
// store the frame. The caller's frame is written only on success.
bool VXTracker::MeasureRawFrameFrom6DProbe(Transform& frame) {
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!store || !Check6DFrameMeasSetup(true, true))
        return false;
    SetTargetName(store->GetActiveTargetName());
    // Must be set before the measurement starts, or an early frame would go to the host instead of
    // being captured.
    m_captureRawFrame = true;
    UlvoProgress progress(Tr("Measuring Raw Frame From 6D Probe"));
    progress.Start(Tr("Measuring Raw Frame From 6D Probe..."));
    // A measurement of its own: no completion goes to the host. The wait
    // ends with the measurement too: once it has ended no frame can come.
    bool stop = false;
    MeasureIteration(1, stop);
    TkrUserBox* box = VantorelApp::TrackerService();
    // Looks again every 0.05 s, about 20 times a second, until the frame is in, the user stops or
    // the measurement ends.
    while (m_captureRawFrame && !progress.StopNow && box && box->IsMeasuring())
        Delay(kRawFrameStep, 1);
    progress.Kill();
    // The flag decides, not the reason the loop ended, so a frame that came with the end of the
    // measurement still counts. Left set, it would swallow the next ordinary frame.
    if (m_captureRawFrame) {
        m_captureRawFrame = false;
        return false;
    }
    frame = m_rawFrame;
    return true;
}

bool VXTracker::MeasureRawFrameFrom6DProbe(Transform& frame, QString& targetName) {
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!store || !Check6DFrameMeasSetup(true, true))
        return false;
    // Read after the setup check, so a refused setup leaves the caller's name unchanged. The
    // overload called next checks the setup once more.
    targetName = store->GetActiveTargetName();
    return MeasureRawFrameFrom6DProbe(frame);
}

bool VXTracker::PopOffsetFrameDlg(VXIPGeomFrame& frame, Transform& reference, double& probeRadius,
                                  QString& targetName) {
    if (!Check6DFrameMeasSetup(true, true))
        return false;
    // Taken once before the dialog opens, so the radius is converted both ways with the same
    // factor even if the unit changes meanwhile. In millimetres the factor is 0.001, so a radius
    // of 0.01905 m is shown as 19.05.
    const double unit = Units::UnitToMeters[Units::distunit];
    DOffsetFrame dialog;
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    dialog.targetName = store ? store->GetActiveTargetName() : targetName;
    dialog.hostFrame = frame;
    dialog.referenceFrame = reference;
    dialog.probeRadius = probeRadius / unit;
    DlgFontCode::PreModalWithFont(&dialog);
    // Cancelling returns before any of the caller's four arguments has been written.
    if (dialog.DoModal() != IDOK)
        return false;
    frame = dialog.hostFrame;
    reference = dialog.referenceFrame;
    probeRadius = dialog.probeRadius * unit;
    targetName = dialog.targetName;
    return true;
}

// Opens without the 6D setup check that PopOffsetFrameDlg makes first. The result says only
// whether the user confirmed.
bool VXTracker::PopProbeFaceOffsetFrameDlg(FaceOffset& offset) {
    DSetProbeFaceOffsetFrame dialog(offset);
    DlgFontCode::PreModalWithFont(&dialog);
    return dialog.DoModal() == IDOK;
}
