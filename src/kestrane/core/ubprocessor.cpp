/*
 * Turns tracker samples into checked points. OnDiscreteData collects samples in m_sampleSet until
 * the wanted number is reached; ProcessDiscretePt or ProcessDiscretePtSampledOnController then
 * averages them, empties that set and has StoreCheckedPoint add the result to m_storedSet if the
 * tolerance check lets it through. Scan data skips this and goes straight to m_storedSet.
 * Positions are averaged and filtered in inches, while the resulting RMS, the measured range and
 * the tolerance are in metres. A position RMS that cannot be formed travels as NaN together with a
 * false availability flag, and the tolerance check treats it as exceeded.
 */
#include "kestrane/core/ubprocessor.h"

#include "framework/log.h"
#include "framework/ui/dataexchange.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerwrapperlink.h"
#include "kestrane/dialogs/ddiscretepttolexceededwarning.h"
#include "kestrane/dialogs/dfittolexceededwarning.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"
#include "ulvo/vectorarray.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// NaN compares false with everything, so a bare rms > tolerance would let an unknown RMS pass;
// code that receives this value has to test for it first.
const double kNotAvailable = std::numeric_limits<double>::quiet_NaN();

// Takes seven values, which ConversionsOf reads as fsffsfs. The arguments in
// CheckDiscretePtTolAndConfirm have to follow this order and these types, since printf does not
// convert them to fit.
const char kRmsExceededFormat[] =
    "RMS error: %f %s\nOutside RMS rejection tolerance of %f ppm\nDistance measured = %f %s -> "
    "\nRMS tolerance = %f %s\n\nUse Point anyway?";
const char kRmsNotAvailableFormat[] =
    "RMS error: not available\nOutside RMS rejection tolerance of %f ppm\nDistance measured = %f "
    "%s -> \nRMS tolerance = %f %s\n\nUse Point anyway?";
const char kOverFilteredFormat[] = "Sigma value of %f has over-filtered data.\nNo samples inside "
                                   "the filter window!!\n\nMeasurement will not be used.";

// The conversion letters of a printf format in order; false when a '%'
// starts anything but a plain conversion (widths from arguments, positions,
// length modifiers, %n).
bool ConversionsOf(const QString& format, QString& conversions) {
    // Group 1 holds the letter; for %% it stays empty, so an escaped percent sign adds nothing. As
    // examples, %8.3f yields f, while %*d and %ld do not match.
    static const QRegularExpression conversion(
        QStringLiteral("%(?:%|[-+ #0]*[0-9]*(?:\\.[0-9]+)?([dfgs]))"));
    conversions.clear();
    qsizetype at = 0;
    while ((at = format.indexOf(QLatin1Char('%'), at)) >= 0) {
        // Anchored at this percent sign; an unanchored search could skip a malformed conversion
        // and succeed on a later valid one.
        const QRegularExpressionMatch match =
            conversion.match(format, at, QRegularExpression::NormalMatch,
                             QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch())
            return false;
        conversions += match.captured(1);
        at = match.capturedEnd();
    }
    return true;
}

// The translation of a format, used only when it asks for the same values
// in the same order: a language file must not decide what printf reads.
QString TranslatedFormat(const char* english) {
    const QString source = QString::fromLatin1(english);
    const QString translated = UlvoLang.Translate(source);
    QString wanted;
    QString offered;
    ConversionsOf(source, wanted);
    // Width and precision may differ, letters may not: a translation with %.3f for %f is used, one
    // that turns %f %s into %s %f, or drops a value, is not.
    if (ConversionsOf(translated, offered) && offered == wanted)
        return translated;
    AppLog::Warning(QStringLiteral("Translation of \"%1\" asks for other values; shown in English")
                        .arg(source));
    return source;
}

// The arguments go through C varargs, so text must be passed as a UTF-8 char pointer, not as a
// QString, and has to stay alive for the call.
template <typename... Args> QString Format(const QString& format, Args... args) {
    return QString::asprintf(format.toUtf8().constData(), args...);
}

void ReportOverFiltered(double sigma) {
    AfxMessageBox(Format(TranslatedFormat(kOverFilteredFormat), sigma), MB_OK | MB_ICONERROR);
}

// Mean rotation (degrees) and the standard deviations of position (inches)
// and rotation of the frames; false when the deviations cannot be formed.
bool FrameStatistics(const TransformArray& frames, Vector& rotation, double& positionRms,
                     double& rotationRms) {
    Transform mean;
    if (frames.Average(mean))
        rotation = mean.GetRotation();
    Vector positionDeviation;
    Vector rotationDeviation;
    if (!frames.StandardDeviationMeanZero(positionDeviation, rotationDeviation))
        return false;
    positionRms = positionDeviation.Length();
    rotationRms = rotationDeviation.Length();
    return true;
}

// The mean of distance-and-angles samples, the horizontal angle taken on
// the circle: samples either side of the 0/360 seam would otherwise average
// to the far side of the tracker. Each angle is taken within 180 degrees of
// the first, and the mean goes back into the range the samples use
// ((-180, 180] when any is negative, else [0, 360)). Samples that need no
// turn add up exactly as a plain mean does.
Vector AverageDHV(const VectorArray& dhvs) {
    if (dhvs.IsEmpty())
        return {};
    VectorArray aligned = dhvs;
    const double first = dhvs[0].y;
    bool signedRange = false;
    for (int i = 0; i < aligned.GetSize(); ++i) {
        double& h = aligned[i].y;
        // Read before the shift below, because a shifted sample may turn negative without the
        // range being signed: for 1 and 358 the second becomes -2, the mean is -0.5, and the
        // unsigned branch returns 359.5.
        signedRange = signedRange || h < 0.0;
        if (h - first > 180.0)
            h -= 360.0;
        else if (h - first < -180.0)
            h += 360.0;
    }
    // Samples 359 and 1 are aligned to 359 and 361, average to 360 and come back as 0. Signed
    // samples 179 and -179 become 179 and 181, whose mean of 180 is already in range.
    Vector mean = aligned.Average();
    if (signedRange) {
        if (mean.y <= -180.0)
            mean.y += 360.0;
        else if (mean.y > 180.0)
            mean.y -= 360.0;
    } else if (mean.y < 0.0) {
        mean.y += 360.0;
    } else if (mean.y >= 360.0) {
        mean.y -= 360.0;
    }
    return mean;
}

VectorArray Picked(const VectorArray& all, const std::vector<int>& indices) {
    VectorArray picked;
    for (int i : indices)
        picked.Add(all[i]);
    return picked;
}

// The sigma filter: the samples farther than sigma x rms (inches) from xyz
// are counted in filteredOut and left out, and when any is, xyz and dhv
// become the means of those kept, whose indices go into kept. False, after
// telling the operator, when none is left.
bool FilterSamples(const VectorArray& xyzs, const VectorArray& dhvs, double sigma, double rms,
                   Vector& xyz, Vector& dhv, int& filteredOut, std::vector<int>& kept) {
    // The limit is set once and not tightened as samples drop out. With sigma 3 and an rms of
    // 0.001 inch, a sample 0.004 from the mean is dropped and one 0.002 away stays; a distance
    // equal to the limit is kept. filteredOut is only added to and kept only appended to, so
    // callers hand in 0 and an empty vector.
    const double limit = sigma * rms;
    for (int i = 0; i < xyzs.GetSize(); ++i) {
        if (xyzs[i].Distance(xyz) > limit)
            ++filteredOut;
        else
            kept.push_back(i);
    }
    if (filteredOut == 0)
        return true;
    if (kept.empty()) {
        ReportOverFiltered(sigma);
        return false;
    }
    // The kept indices serve both arrays, so xyzs and dhvs have to list the same samples in the
    // same order.
    xyz = Picked(xyzs, kept).Average();
    dhv = AverageDHV(Picked(dhvs, kept));
    return true;
}

// Range and angles of a point in inches, the range in metres.
Vector PolarInMeters(const Vector& xyzInches) {
    Vector dhv = xyzInches.XYZtoRTP();
    dhv.x *= Units::InchesToLocal;
    return dhv;
}

} // namespace

// quietModeMinVal is in metres, like the RMS it is compared with; the warning dialog shows it in
// the display unit and converts an edited value back.
UBProcessor::UBProcessor(bool quietMode, bool quietModeMin, double quietModeMinVal)
    : m_quietMode(quietMode), m_quietModeMin(quietModeMin), m_quietModeMinVal(quietModeMinVal) {}

UBProcessor::~UBProcessor() = default;

void UBProcessor::AddPtToProcessDataSet(const TkrData& point) {
    m_processSet.AddPt(point);
}

void UBProcessor::AddPtToStoredDataSet(const TkrData& point) {
    m_storedSet.AddPt(point);
}

void UBProcessor::AppendProcessDataSet(const TkrDataSet& points) {
    m_processSet.Append(points);
}

void UBProcessor::AppendStoredDataSet(const TkrDataSet& points) {
    m_storedSet.Append(points);
}

void UBProcessor::SetProcessDataSet(const TkrDataSet& points) {
    m_processSet = points;
}

void UBProcessor::SetStoredDataSet(const TkrDataSet& points) {
    m_storedSet = points;
}

void UBProcessor::ClearProcessDataSet() {
    m_processSet.Clear();
}

void UBProcessor::ClearStoredDataSet() {
    m_storedSet.Clear();
}

// TkrData in this and the other method names stands for m_sampleSet, the samples of the point
// being measured, not for m_processSet or m_storedSet.
void UBProcessor::ClearTkrDataSet() {
    m_sampleSet.Clear();
}

void UBProcessor::HandOffDataSet(TkrDataSet& from) {
    from.HandOffData(m_storedSet);
}

bool UBProcessor::ShaveStoredData(std::int64_t count) {
    return m_storedSet.ShaveData(count);
}

int UBProcessor::XYZVecArrayFromStoredData(VectorArray& out) const {
    return m_storedSet.MakeVectorArrayXYZ(out);
}

int UBProcessor::XYZVecArrayFromTkrData(VectorArray& out) const {
    return m_sampleSet.MakeVectorArrayXYZ(out);
}

void UBProcessor::SetConfigAndMeasTimeOut(bool enabled, double seconds) {
    m_configAndMeasTimeOutEnabled = enabled;
    m_configAndMeasTimeOut = seconds;
}

void UBProcessor::GetConfigAndMeasTimeOut(bool& enabled, double& seconds) const {
    enabled = m_configAndMeasTimeOutEnabled;
    seconds = m_configAndMeasTimeOut;
}

bool UBProcessor::GetSinglePointResultsFromTkrData(Vector& xyz, Vector& dhv, double& rms,
                                                   int& filteredOut, bool sigmaFilter, double sigma,
                                                   bool dhvFromXyz, bool unwrapped,
                                                   bool& rmsAvailable) {
    filteredOut = 0;
    VectorArray xyzs;
    if (m_sampleSet.MakeVectorArrayXYZ(xyzs) == 0)
        return false;
    // One sample needs no average and has no spread, so it bypasses the filter and reports an RMS
    // of 0 as available; a missing deviation would count as out of tolerance later.
    if (xyzs.GetSize() == 1) {
        const TkrData& sample = *m_sampleSet.GetAt(0);
        dhv = sample.dhv;
        xyz = sample.Getxyz();
        rms = 0.0;
        rmsAvailable = true;
        return true;
    }

    VectorArray dhvs;
    if (unwrapped)
        m_sampleSet.MakeVectorArrayUnwrappedDHV(dhvs);
    else
        m_sampleSet.MakeVectorArrayDHV(dhvs);
    xyz = xyzs.Average();
    dhv = AverageDHV(dhvs);
    Vector deviation;
    rmsAvailable = xyzs.StandardDeviationMeanZero(deviation);
    double rmsInches = deviation.Length();

    if (rmsAvailable && sigmaFilter) {
        std::vector<int> kept;
        if (!FilterSamples(xyzs, dhvs, sigma, rmsInches, xyz, dhv, filteredOut, kept))
            return false;
        if (filteredOut > 0) {
            // A single sample left has no deviation to show.
            rmsAvailable = Picked(xyzs, kept).StandardDeviationMeanZero(deviation);
            rmsInches = deviation.Length();
        }
    }

    rms = rmsAvailable ? rmsInches * Units::InchesToLocal : kNotAvailable;
    // Replaces the mean of the measured ranges and angles by those of the mean position, so it has
    // to come after the filter has settled xyz.
    if (dhvFromXyz)
        dhv = PolarInMeters(xyz);
    return true;
}

// Works as the point version does, but takes each sample as a frame, so the spread covers position
// and rotation through FrameStatistics. The filter judges position alone: a sample with an
// outlying rotation stays if its position is close, and a dropped one takes its rotation out of
// the mean as well.
bool UBProcessor::GetSingleFrameResultsFromTkrData(Vector& xyz, Vector& dhv, Vector& rotation,
                                                   double& positionRms, double& rotationRms,
                                                   int& filteredOut, bool sigmaFilter, double sigma,
                                                   bool dhvFromXyz, bool& rmsAvailable) {
    filteredOut = 0;
    VectorArray xyzs;
    if (m_sampleSet.MakeVectorArrayXYZ(xyzs) == 0)
        return false;
    if (xyzs.GetSize() == 1) {
        const TkrData& sample = *m_sampleSet.GetAt(0);
        dhv = sample.dhv;
        xyz = sample.Getxyz();
        rotation = Vector(sample.r1, sample.r2, sample.r3);
        positionRms = 0.0;
        rotationRms = 0.0;
        rmsAvailable = true;
        return true;
    }

    VectorArray dhvs;
    m_sampleSet.MakeVectorArrayUnwrappedDHV(dhvs);
    VectorArray rotations;
    m_sampleSet.MakeVectorArrayROT(rotations);
    xyz = xyzs.Average();
    dhv = AverageDHV(dhvs);
    TransformArray frames;
    m_sampleSet.MakeTransformArray(frames);
    double positionRmsInches = 0.0;
    rmsAvailable = FrameStatistics(frames, rotation, positionRmsInches, rotationRms);

    if (rmsAvailable && sigmaFilter) {
        std::vector<int> kept;
        if (!FilterSamples(xyzs, dhvs, sigma, positionRmsInches, xyz, dhv, filteredOut, kept))
            return false;
        if (filteredOut > 0) {
            TransformArray keptFrames;
            for (int i : kept)
                keptFrames.Add(Transform(rotations[i], xyzs[i]));
            rmsAvailable = FrameStatistics(keptFrames, rotation, positionRmsInches, rotationRms);
        }
    }

    positionRms = rmsAvailable ? positionRmsInches * Units::InchesToLocal : kNotAvailable;
    // FrameStatistics leaves rotationRms as it was when it fails, so NaN overwrites what would
    // otherwise be a stale value.
    if (!rmsAvailable)
        rotationRms = kNotAvailable;
    if (dhvFromXyz)
        dhv = PolarInMeters(xyz);
    return true;
}

// Gives the length of the mean rotation, not the mean of the lengths: (0, 0, 10) and (0, 0, 20)
// give 15, while equal and opposite rotations cancel to 0. False when there are no rotations, with
// magnitude untouched.
bool UBProcessor::GetAvgRotationMagnitudeFromTkrData(double& magnitude) const {
    VectorArray rotations;
    if (m_sampleSet.MakeVectorArrayROT(rotations) == 0)
        return false;
    magnitude = rotations.Average().Length();
    return true;
}

bool UBProcessor::CheckDiscretePtTolAndConfirm(const double& rms, const double& ppm,
                                               const Vector& dhv, bool rmsAvailable) {
    const bool available = rmsAvailable && !std::isnan(rms);
    // The monitor and the host see an RMS that is not known as not known
    // (out of tolerance), never as the value left behind.
    if (m_wrapper) {
        const double shown = available ? rms : std::numeric_limits<double>::quiet_NaN();
        OnRMSUpdate(shown);
        // A false answer from the monitor rejects the point at once, without a question to the
        // operator.
        if (!m_wrapper->ShowRMSInMonitor(shown))
            return false;
    }

    m_errorWasReported = false;
    // At a range of 10 m and 50 ppm the tolerance is 0.0005 m; an RMS equal to it still passes.
    const double tolerance = dhv.x * ppm / 1000000.0;
    const bool exceedsTolerance = !available || rms > tolerance;
    const bool exceedsMinimum = !available || rms > m_quietModeMinVal;
    // Quiet mode accepts anything, even an unknown RMS, while the minimum only excuses a known
    // one. With a tolerance of 0.0005 m and a minimum of 0.001 m, an RMS of 0.0008 m is accepted
    // without a question when m_quietModeMin is on.
    if (!exceedsTolerance || m_quietMode || (m_quietModeMin && !exceedsMinimum))
        return true;

    const double metersPerUnit = Units::MetersPerUnit(Units::distunit);
    const QByteArray unitName = Units::DistUnitName(Units::distunit).toUtf8();
    const QString text =
        available ? Format(TranslatedFormat(kRmsExceededFormat), rms / metersPerUnit,
                           unitName.constData(), ppm, dhv.x / metersPerUnit, unitName.constData(),
                           tolerance / metersPerUnit, unitName.constData())
                  : Format(TranslatedFormat(kRmsNotAvailableFormat), ppm, dhv.x / metersPerUnit,
                           unitName.constData(), tolerance / metersPerUnit, unitName.constData());

    DDiscretePtTolExceededWarning dlg(text);
    dlg.quietMode = m_quietMode;
    dlg.quietModeMin = m_quietModeMin;
    const double shownMinVal = dlg.quietModeMinVal = m_quietModeMinVal / metersPerUnit;
    DlgFontCode::PreModalWithFont(&dlg);
    const bool usePoint = dlg.DoModal() == IDOK;
    // Taken over whichever button closed the dialog, so an operator can refuse this point and
    // still change the setting for the next ones.
    m_quietMode = dlg.quietMode;
    m_quietModeMin = dlg.quietModeMin;
    // A minimum the operator did not edit keeps its stored value.
    m_quietModeMinVal =
        KeptUnlessEdited(m_quietModeMinVal, shownMinVal, dlg.quietModeMinVal,
                         [metersPerUnit](double entered) { return entered * metersPerUnit; });
    m_errorWasReported = true;
    return usePoint;
}

// Asks whenever it is called, without consulting m_quietMode, so the caller decides if the
// question is due. The setting taken back is the one the discrete point check reads, so quiet mode
// chosen here silences that dialog as well.
bool UBProcessor::AskUser_UseFitWhenToleranceExceeded(const QString& message) {
    DFitTolExceededWarning dlg(message);
    dlg.quietMode = m_quietMode;
    DlgFontCode::PreModalWithFont(&dlg);
    const bool useFit = dlg.DoModal() == IDOK;
    m_quietMode = dlg.quietMode;
    m_errorWasReported = true;
    return useFit;
}

// Last step of both discrete paths. The stored point is built from dhv and, for a frame, rotation;
// xyz is not copied into it. A rejected point leaves the stored set and the count as they were,
// but its samples are already gone, because the callers clear them first.
bool UBProcessor::StoreCheckedPoint(bool is6D, const Vector& xyz, const Vector& dhv,
                                    const Vector& rotation, double rms, bool rmsAvailable,
                                    double ppm) {
    TkrData point;
    point.dhv = dhv;
    if (is6D) {
        point.r1 = rotation.x;
        point.r2 = rotation.y;
        point.r3 = rotation.z;
        point.hasRotation = true;
    }
    point.Setxyz();
    xyz.Debug();
    if (!CheckDiscretePtTolAndConfirm(rms, ppm, dhv, rmsAvailable))
        return false;
    AddPtToStoredDataSet(point);
    ++m_pointsReceived;
    return true;
}

bool UBProcessor::ProcessDiscretePt(double ppm, Vector& xyz, Vector& dhv, double& rms,
                                    Vector& rotation, int& filteredOut, bool sigmaFilter,
                                    double sigma, bool, bool dhvFromXyz, bool unwrapped,
                                    const QString&) {
    const bool is6D = m_wrapper && m_wrapper->IsActiveTarget6D();
    bool rmsAvailable = false;
    bool ok = false;
    if (is6D) {
        double rotationRms = 0.0;
        ok = GetSingleFrameResultsFromTkrData(xyz, dhv, rotation, rms, rotationRms, filteredOut,
                                              sigmaFilter, sigma, dhvFromXyz, rmsAvailable);
    } else {
        ok = GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, sigmaFilter, sigma,
                                              dhvFromXyz, unwrapped, rmsAvailable);
    }
    // Cleared on failure too, so samples of a refused measurement cannot mix into the next one.
    ClearTkrDataSet();
    return ok && StoreCheckedPoint(is6D, xyz, dhv, rotation, rms, rmsAvailable, ppm);
}

bool UBProcessor::ProcessDiscretePtSampledOnController(double ppm, double controllerRms,
                                                       const QString&, const QString&, Vector& xyz,
                                                       Vector& dhv, Vector& rotation, bool,
                                                       bool unwrapped) {
    double magnitude = 0.0;
    // The samples themselves tell whether a frame was measured: a mean rotation of zero length is
    // handled as a plain point.
    const bool is6D = GetAvgRotationMagnitudeFromTkrData(magnitude) && magnitude > 0.0;
    int filteredOut = 0;
    bool rmsAvailable = false;
    bool ok = false;
    if (is6D) {
        double positionRms = 0.0;
        double rotationRms = 0.0;
        ok = GetSingleFrameResultsFromTkrData(xyz, dhv, rotation, positionRms, rotationRms,
                                              filteredOut, false, 3.0, false, rmsAvailable);
    } else {
        double rms = 0.0;
        ok = GetSinglePointResultsFromTkrData(xyz, dhv, rms, filteredOut, false, 3.0, false,
                                              unwrapped, rmsAvailable);
    }
    ClearTkrDataSet();
    // The controller judged its own samples: its RMS is the one checked.
    return ok && StoreCheckedPoint(is6D, xyz, dhv, rotation, controllerRms, true, ppm);
}

void UBProcessor::OnScanData(TkrDataSet& incoming) {
    if (incoming.IsEmpty())
        return;
    // Counted before the hand-off, because incoming may no longer hold the points afterwards. The
    // count grows with each batch, while OnDiscreteData sets it to the number of samples held.
    m_pointsReceived += int(incoming.GetSize());
    incoming.HandOffData(m_storedSet);
}

void UBProcessor::OnDiscreteData(TkrDataSet& incoming, int needed, bool& done) {
    done = false;
    const std::int64_t have = m_sampleSet.GetSize();
    if (have >= needed) {
        done = true;
        return;
    }
    if (incoming.IsEmpty())
        return;
    // With 45 samples held, 50 needed and 10 arriving, the surplus is 5 and five of the ten are
    // used. With 10 held it is -30 and the batch goes in whole.
    const std::int64_t surplus = have + incoming.GetSize() - needed;
    if (surplus > 0)
        incoming.ShaveData(surplus);
    incoming.HandOffData(m_sampleSet);
    m_pointsReceived = int(m_sampleSet.GetSize());
    done = m_sampleSet.GetSize() >= needed;
}
