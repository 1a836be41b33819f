// Geometry from the measured points: the fits of the geometry makers, the
// 3-plane point and the operation's auxiliary planes.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/base/vxdhvinches.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mplaneops.h"
#include "plimbar/circlefit.h"
#include "plimbar/cylinderfit.h"
#include "plimbar/dbasefitdlg.h"
#include "plimbar/gfitprofilewrapper.h"
#include "plimbar/linefit.h"
#include "plimbar/paraboloidfit.h"
#include "plimbar/planefit.h"
#include "plimbar/spherefit.h"
#include "ulvo/equationsystem.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/results/socketgeometry.h"
#include "vantorel/results/tkrubprocessor.h"

#include <memory>

namespace {

QString T(const QString& text) {
    return UlvoLang.Translate(text);
}

// Metres in one display unit. The fits work in inches, so Units::InchesToLocal / DisplayMetres()
// turns their lengths into display units: with millimetres selected, 0.0254 / 0.001 = 25.4 per
// inch.
double DisplayMetres() {
    return Units::UnitToMeters[Units::distunit];
}

// In the application's store, the profile of the operation's name becomes
// the selected one of the fit's type; null when the store or the name is
// missing.
GFitProfile* SelectOperationProfile(GeomFit& fit, MOperation& operation) {
    // The selection is a lasting change in the shared store, not just a lookup. FitGeometry later
    // asks the store for its selected circle profile, so this has to run before it.
    GFitProfileWrapper* profiles = VantorelApp::FitProfiles();
    return profiles ? profiles->SelectProfile(fit.GetFitType(), operation.Getfp().GetName())
                    : nullptr;
}

} // namespace

// Picks the work by operation kind, and the first branch that applies returns. A geometry maker
// therefore never reaches the auxiliary-plane sends below; MakeCircle sends its projection plane
// itself. An operation with nothing to make or send counts as success.
bool TkrUBProcessor::MakeGeometry() {
    if (m_noPlanePoints)
        return false;
    if (operation->IsKindOf(RUNTIME_CLASS(MMakeGeom))) {
        // Without an instrument the factor stays 1.0 and the stored positions are taken unscaled;
        // the later sends then have to cope with the missing instrument themselves.
        const double scale = instrument ? instrument->GetInstrumentScaleFactor() : 1.0;
        if (scale != 1.0)
            m_storedSet.MakeVectorArrayScaledXYZ(fitPoints, scale);
        else
            XYZVecArrayFromStoredData(fitPoints);
        // Stays true for a maker that is none of the kinds tested below.
        bool result = true;
        if (operation->IsKindOf(RUNTIME_CLASS(MMakePlane)))
            result = MakePlane();
        if (operation->IsKindOf(RUNTIME_CLASS(MMakeCircle)))
            result = MakeCircle();
        if (operation->IsKindOf(RUNTIME_CLASS(MMakeSphere)))
            result = MakeSphere();
        if (operation->IsKindOf(RUNTIME_CLASS(MMakeCylinder)))
            result = MakeCylinder();
        if (operation->IsKindOf(RUNTIME_CLASS(MMakeParaboloid)))
            result = MakeParaboloid();
        if (operation->IsKindOf(RUNTIME_CLASS(MMakeLine)))
            result = MakeLine();
        // fitPoints is a member that the auxiliary plane fits fill as well, so it is emptied here
        // whether the maker succeeded or failed.
        fitPoints.RemoveAll();
        return result;
    }
    if (operation->Is3PlanePoint())
        return MakeOperationPlanes();
    // This plane and the three below go out only when the operation wants them regenerated and
    // FitAuxiliaryPlane has marked them fitted. A plane that merely names one already on the host
    // is not sent again.
    if (operation->IsPlaneProjection() && operation->projectionPlane.regenerate &&
        operation->projectionPlane.fitted)
        return SendAuxiliaryPlane(operation->projectionPlane, QStringLiteral("_Projection Plane"));
    if (operation->IsSinglePointCircle() && operation->singlePointCircle.regenerate &&
        operation->singlePointCircle.fitted)
        return SendAuxiliaryPlane(operation->singlePointCircle,
                                  QStringLiteral("_Intersection Plane"));
    if (operation->IsPlaneShift() && operation->shiftPlane.regenerate &&
        operation->shiftPlane.fitted)
        return SendAuxiliaryPlane(operation->shiftPlane, QStringLiteral("_Shift Plane"));
    if (operation->IsShankMeas() && operation->shankPoint.regenerate &&
        operation->shankPoint.fitted)
        return SendAuxiliaryPlane(operation->shankPoint, QStringLiteral("_Shank Plane"));
    return true;
}

bool TkrUBProcessor::SendAuxiliaryPlane(PlaneHolder& plane, const QString& suffix) {
    // The host's own plane name is used only for a plane that was not fitted to points. Otherwise
    // the name is built: group G, start target P1 and suffix "_Shift Plane" give "G::P1_Shift
    // Plane", with the suffix translated.
    QString name = plane.GetHostPlaneName().isEmpty() || plane.fitToPoints
                       ? QStringLiteral("%1::%2").arg(GroupName(), startTargetName + T(suffix))
                       : plane.GetHostPlaneName();
    if (SocketGeometry(instrument)
            .SendPlane(plane.frame, plane.boundingPoints, name, plane.fitNotes))
        return true;
    AppLog::Warning(QStringLiteral("Plane %1 was not sent").arg(name));
    return false;
}

// Runs one fit from start to report: loads the points, fits with or without the dialog, extends
// the notes, sends the cardinal and offset points and then the instrument report. Both the makers
// and FitAuxiliaryPlane use it, and both must have filled fitPoints from m_storedSet first. False
// means no usable fit: no tracker link, a cancelled dialog, a failed fit or a tolerance the user
// would not accept. Nothing has been sent in those cases.
bool TkrUBProcessor::FitGeometry(GeomFit& fit, QStringList& notes, QString& name, bool showDialog) {
    VXTrackerLink* link = Link("FitGeometry");
    if (!link)
        return false;
    const QString group = link->GetGroupName();
    name = QStringLiteral("%1_%2").arg(group, startTargetName);
    QString pointName = QStringLiteral("%1_%2").arg(group, basePointName);
    // Metres become single-precision inches here: an offset of 0.01905 m goes to the fit and the
    // packets as 0.75.
    const float planarInches = float(planarOffset * Units::LocalToInches);
    const float radialInches = float(radialOffset * Units::LocalToInches);

    VectorArray side;
    const int count = int(m_storedSet.GetSize());
    // fitPoints[i] and stored sample i must be the same measurement, since the position comes from
    // one and the rotation from the other. The double bound keeps the loop inside the shorter
    // list.
    for (int i = 0; i < count && i < fitPoints.GetSize(); ++i) {
        const TkrData* sample = m_storedSet.GetAt(i);
        QString label = pointName;
        // With two shots, samples 0 and 1 share one point name as Shot1 and Shot2, and samples 2
        // and 3 share the next. That is why the name below moves on only after an odd index.
        if (twoShots)
            label += T(i % 2 == 0 ? QStringLiteral(" (Shot1)") : QStringLiteral(" (Shot2)"));
        Vector direction;
        if (sample->hasRotation) {
            // A sample with rotation supplies its own Z axis as direction. The point 10 inches
            // back along that axis is collected to tell the fit which side of the surface is the
            // positive one.
            direction = sample->GetZAxis();
            side.Add(fitPoints[i] - direction * 10.0);
        } else {
            // Without rotation the direction is the line from the coordinate origin to the point.
            direction = fitPoints[i].Normalized();
        }
        fit.AddData(label, fitPoints[i], direction, planarInches, radialInches);
        if (!twoShots || i % 2 == 1)
            StringHelper::IncrementName(pointName);
    }
    // Only samples with rotation add side points. If there were none, the fit keeps its own choice
    // of side, because an empty list has no meaningful average.
    if (!side.IsEmpty())
        fit.SetPointOnPositiveSide(side.Average());
    // The fit keeps computing in inches; the factor passed here only converts what it reports into
    // display units.
    fit.SetOutputParams(QStringLiteral("Working Frame"), link->GetTkrToWorking(),
                        Units::DistUnitNames[Units::distunit],
                        Units::InchesToLocal / DisplayMetres(), group, T(QStringLiteral("Degrees")),
                        0);
    fit.SetDisplayPrecision(link->GetSignificantDigits());

    if (showDialog) {
        GFitProfileWrapper* profiles = VantorelApp::FitProfiles();
        if (!profiles) {
            AppLog::Warning(QStringLiteral("Fit dialog without a fit-profile store"));
            return false;
        }
        // The dialog's circle fits in the projection plane the points were
        // projected onto; the profile's own plane settings come back after.
        GFCircProfile* circle = nullptr;
        int keptMode = 0;
        QString keptReference;
        // Only a circle fit with a defined projection plane gets the temporary settings. In every
        // other case the pointer stays null, and the restore after the dialog is skipped too.
        if (fit.GetFitType() == GFitCircle && operation->projectionPlane.HasPlaneDefined())
            circle = dynamic_cast<GFCircProfile*>(profiles->GetSelectedProfile(GFitCircle));
        if (circle) {
            keptMode = circle->GetPlaneMode();
            keptReference = circle->GetPlaneReference();
            circle->SetPlaneMode(GFCircProfile::PlaneProjected);
            circle->SetPlaneReference(QString());
        }
        const int answer = DBaseFitDlg(fit, *profiles, nullptr).PopDialogModal(true, -1);
        // The restore comes before the answer is looked at, so a cancelled dialog also leaves the
        // profile's plane settings as they were.
        if (circle) {
            circle->SetPlaneMode(keptMode);
            circle->SetPlaneReference(keptReference);
        }
        if (answer != IDOK)
            return false;
    } else {
        FitSummary summary;
        // Without the dialog, a failed fit shows its error text if it has one and ends the whole
        // run here, before any notes or packets.
        if (!fit.Fit(true, summary)) {
            if (!fit.GetLastError().isEmpty())
                AfxMessageBox(fit.GetLastError(), MB_OK | MB_ICONERROR);
            return false;
        }
        // The tolerance question belongs to the non-quiet mode; in quiet mode the fit is used
        // whatever its RMS.
        if (!m_quietMode) {
            fit.Stats(summary);
            // RMS and tolerance get the same factor, so the comparison does not depend on the unit
            // and the message shows display units. In millimetres, an RMS of 0.002 in against a
            // tolerance of 0.001 in reads 0.0508 against 0.0254.
            const double factor = Units::InchesToLocal / DisplayMetres();
            const double rms = summary.rms * factor;
            const double tolerance = fit.GetTolerance() * factor;
            if (rms > tolerance) {
                const QString message = QString::asprintf(
                    "Fit RMS Error = %f %s,\nTolerance = %f %s   \n\nUse data anyway?", rms,
                    qUtf8Printable(Units::DistUnitNames[Units::distunit]), tolerance,
                    qUtf8Printable(Units::DistUnitNames[Units::distunit]));
                const bool use = AskUser_UseFitWhenToleranceExceeded(message);
                // The service gets the current quiet mode before the answer is acted on, so it is
                // passed on even when the user rejects the fit.
                if (TkrUserBox* box = VantorelApp::TrackerService())
                    box->SetQuietMode(m_quietMode);
                if (!use)
                    return false;
            }
        }
    }

    // The reports are appended to what the caller already put in, such as MakeCircle's projection
    // line. They must be complete before the cardinal points go out, since each of those packets
    // carries a copy of the notes.
    fit.ReportWorkingFrameAndUnits(notes);
    fit.ReportStats(notes);
    fit.ReportPtsUsed(notes, 500);
    fit.ReportPtsNotUsed(notes, 500);
    fit.ReportResults(notes);

    // A missing socket does not fail the fit: each send below logs a warning and the run goes on,
    // still returning true.
    QuickSock* socket = instrument ? instrument->GetQuickSock() : nullptr;
    const GFitProfile& profile = fit.GetProfile();
    if (fit.GetMakecardinalpts()) {
        VectorArray points;
        QStringList names;
        fit.GetCardinalPts(points, names);
        const QString altGroup = link->GetAltGroupName();
        const QString start = link->GetStartPointName();
        // Each cardinal point travels in a packet of its own, because each has its own point name
        // and note.
        for (int i = 0; i < points.GetSize(); ++i) {
            VXIPMeasurement packet;
            link->FillWeatherMan(m_weather.GetTemperature(), m_weather.GetPressure(),
                                 m_weather.GetHumidity(), packet.weather);
            packet.collection = link->GetCollectionName();
            packet.group = altGroup.isEmpty() ? group : altGroup;
            // The first point takes the start point name itself, the others append theirs: start
            // P1 and a second name B give P1 and P1-B. QStringList::value returns an empty string
            // when there are fewer names than points, where indexing would go out of range.
            packet.pointName = i == 0 ? start : QStringLiteral("%1-%2").arg(start, names.value(i));
            packet.planarOffset = planarInches;
            packet.radialOffset = radialInches;
            packet.notes << QStringLiteral("%1 %2 Point").arg(profile.GetName(), names.value(i));
            packet.notes << notes;
            VXIPMeasDataEDMTheo data;
            // The host packet takes the horizontal angle with the opposite sign: a polar.y of 30
            // is sent as -30. The offset points below follow the same convention.
            const Vector polar = points[i].XYZtoRTP();
            data.distance = polar.x;
            data.horizontalAngle = -polar.y;
            data.verticalAngle = polar.z;
            data.valid = true;
            packet.data.push_back(data);
            if (!socket || !socket->SendPacket(packet))
                AppLog::Warning(QStringLiteral("Cardinal point %1 not sent").arg(names.value(i)));
        }
    }
    // Unlike the cardinal points, all offset points share one packet and one point name, as
    // successive entries of its data.
    if (fit.GetMakeoffsetpts()) {
        VectorArray points;
        fit.GetOffsetPts(points);
        VXIPMeasurement packet;
        packet.collection = link->GetCollectionName();
        packet.group = QStringLiteral("%1_%2-Offset").arg(group, link->GetStartPointName());
        packet.pointName = basePointName;
        packet.notes << QStringLiteral("%1 Offset Point").arg(profile.GetName());
        for (const Vector& point : points) {
            const Vector polar = point.XYZtoRTP();
            VXIPMeasDataEDMTheo data;
            data.distance = polar.x;
            data.horizontalAngle = -polar.y;
            data.verticalAngle = polar.z;
            data.valid = true;
            packet.data.push_back(data);
        }
        if (!socket || !socket->SendPacket(packet))
            AppLog::Warning(QStringLiteral("Offset points not sent"));
    }
    link->SendInstReport(fit.GetTitle(), fit.GetSubTitle(), notes);
    return true;
}

namespace {

// The common steps of a geometry maker around its fit: the profile
// selection, the fit, the profile written back into the operation.
bool RunMaker(TkrUBProcessor& processor, MOperation& operation, GeomFit& fit, QStringList& notes,
              QString& name) {
    // Fit and store both start from the operation's profile. The store has to be on the right
    // profile before FitGeometry opens the dialog on it.
    fit.SetProfile(operation.Getfp());
    SelectOperationProfile(fit, operation);
    const bool showDialog = operation.showFitDialog.GetValue() != 0;
    // On failure the operation keeps its profile and settings untouched.
    if (!processor.FitGeometry(fit, notes, name, showDialog))
        return false;
    if (showDialog) {
        // Changes made in the dialog live in the store's profile, so it is selected again by name
        // and copied back. The makers read Getfp() after this and so follow what the user chose.
        if (GFitProfile* selected = SelectOperationProfile(fit, operation))
            operation.Getfp() = *selected;
    }
    const GFitProfile& profile = operation.Getfp();
    operation.rmsRejectionTol.SetValue(profile.GetTolerance() / DisplayMetres());
    // The operation holds these switches a second time beside its profile; copying them keeps the
    // two in step after a dialog change.
    operation.makeCardinalPts.SetValue(profile.GetMakecardinalpts());
    operation.makeOffsetPts.SetValue(profile.GetMakeoffsetpts());
    operation.makeGeometry.SetValue(profile.GetMakegeometry());
    return true;
}

// Turns a sender's count-like result into a bool and logs a zero under the given name, so callers
// can return it directly.
bool Sent(int sent, const QString& what) {
    if (!sent)
        AppLog::Warning(QStringLiteral("%1 did not reach the host").arg(what));
    return sent != 0;
}

} // namespace

bool TkrUBProcessor::MakePlane() {
    PlaneFit fit;
    // The shift is stored in metres and the fit works in inches. It has to be set before RunMaker,
    // which performs the fit.
    fit.SetPlaneShift(operation->patchShift.GetValue() * Units::LocalToInches);
    QStringList notes;
    QString name;
    if (!RunMaker(*this, *operation, fit, notes, name))
        return false;
    // With geometry switched off the maker has still done its job: the fit, its report and any
    // cardinal or offset points went out inside RunMaker.
    if (!operation->Getfp().GetMakegeometry())
        return true;
    Transform frame;
    fit.GetFrame(frame);
    VectorArray boundary;
    fit.GetBoundingPoints(boundary);
    return Sent(SocketGeometry(instrument).SendPlane(frame, boundary, name, notes), name);
}

bool TkrUBProcessor::MakeCircle() {
    PlaneHolder& plane = operation->projectionPlane;
    // Same naming rule as SendAuxiliaryPlane, worked out early because the projection note needs
    // the name before the fit.
    QString planeName =
        !plane.GetHostPlaneName().isEmpty() && !plane.fitToPoints
            ? plane.GetHostPlaneName()
            : QStringLiteral("%1::%2_%3")
                  .arg(GroupName(), startTargetName, T(QStringLiteral("Projection Plane")));
    QStringList notes;
    if (plane.HasPlaneDefined()) {
        for (int i = 0; i < fitPoints.GetSize(); ++i) {
            Vector projected;
            // Projection happens in place and before the fit, so the circle is fitted to points
            // lying in the plane. A point that cannot be projected keeps its position.
            if (plane.ProjectPoint(fitPoints[i], projected))
                fitPoints[i] = projected;
        }
        notes << QStringLiteral("%1 %2").arg(T(QStringLiteral("Fit Points Projected to Plane")),
                                             planeName);
        if (plane.fitToPoints)
            notes << plane.fitNotes;
    }
    CircleFit fit;
    QString name;
    if (!RunMaker(*this, *operation, fit, notes, name))
        return false;
    bool sent = true;
    // The projection plane goes out even when the circle geometry is switched off, and its failure
    // then becomes the maker's result.
    if (plane.regenerate)
        sent = Sent(SocketGeometry(instrument)
                        .SendPlane(plane.frame, plane.boundingPoints, planeName, plane.fitNotes),
                    planeName);
    if (!operation->Getfp().GetMakegeometry())
        return sent;
    const Vector centre = fit.GetCenter();
    const Vector z = fit.GetNormal().Normalized();
    // X first points from the centre to the first point, which need not lie exactly in the
    // circle's plane. The two cross products square it up: with z = (0,0,1) and x = (0.8,0,0.6), y
    // becomes (0,1,0) and x becomes (1,0,0). Without points, (1,0,0) is the starting direction.
    Vector x = fit.GetNumPts() > 0 ? (fit.GetPt(0).xyz - centre).Normalized() : Vector(1, 0, 0);
    const Vector y = z.Cross(x).Normalized();
    x = y.Cross(z).Normalized();
    Transform frame;
    frame.SetAxes(x, y, z);
    frame.SetTranslation(centre);
    // The circle stands on the left of && so that it is still sent when the plane failed; success
    // needs both.
    return Sent(SocketGeometry(instrument).SendCircle(frame, fit.GetRadius(), name, notes), name) &&
           sent;
}

bool TkrUBProcessor::MakeSphere() {
    SphereFit fit;
    QStringList notes;
    QString name;
    if (!RunMaker(*this, *operation, fit, notes, name))
        return false;
    if (!operation->Getfp().GetMakegeometry())
        return true;
    Vector centre = fit.GetCenter();
    return Sent(SocketGeometry(instrument).SendSphere(centre, fit.GetRadius(), name, notes), name);
}

bool TkrUBProcessor::MakeCylinder() {
    CylinderFit fit;
    QStringList notes;
    QString name;
    if (!RunMaker(*this, *operation, fit, notes, name))
        return false;
    if (!operation->Getfp().GetMakegeometry())
        return true;
    VectorArray points;
    QStringList names;
    // The first two cardinal points serve as the ends of the cylinder's axis, whether or not the
    // profile sends cardinal points. With fewer than two there is no axis to send.
    if (!fit.GetCardinalPts(points, names) || points.GetSize() < 2)
        return false;
    Vector a = points[0];
    Vector b = points[1];
    // The sender is given the diameter: a fitted radius of 0.5 is passed as 1.0.
    return Sent(SocketGeometry(instrument).SendCylinder(a, b, 2.0 * fit.GetRadius(), name, notes),
                name);
}

bool TkrUBProcessor::MakeLine() {
    LineFit fit;
    QStringList notes;
    QString name;
    if (!RunMaker(*this, *operation, fit, notes, name))
        return false;
    if (!operation->Getfp().GetMakegeometry())
        return true;
    Vector a;
    Vector b;
    fit.GetLinePoints(a, b);
    return Sent(SocketGeometry(instrument).SendLine(a, b, true, name, notes), name);
}

bool TkrUBProcessor::MakeParaboloid() {
    ParaboloidFit fit;
    QStringList notes;
    QString name;
    if (!RunMaker(*this, *operation, fit, notes, name))
        return false;
    // The maker succeeds either way; the fit, its notes and the report were already handled in
    // RunMaker.
    if (operation->Getfp().GetMakegeometry())
        // The host link has no paraboloid packet: the geometry stays here.
        AppLog::Info(QStringLiteral("Paraboloid %1: no geometry goes to the host; its cardinal "
                                    "points go out only with \"Make Cardinal Pt(s)\"")
                         .arg(name));
    return true;
}

// Intersects the three fitted planes and sends the corner as a single 6D measurement, then sends
// the planes themselves. It relies on FitPlane1 to FitPlane3 having run during the measurement.
bool TkrUBProcessor::MakeOperationPlanes() {
    VXTrackerLink* link = Link("SendMeasurement");
    if (!link)
        return false;
    EquationSystem3x4 system;
    const ProjectionPlane* planes[] = {&operation->plane1, &operation->plane2, &operation->plane3};
    for (int row = 0; row < 3; ++row) {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        double d = 0.0;
        if (!planes[row]->GetCoefficients(a, b, c, d))
            return false;
        // A plane a*x + b*y + c*z + d = 0 becomes an equation with -d on the right. The plane x =
        // 2 has coefficients 1, 0, 0, -2 and gives the row 1, 0, 0 | 2.
        system.SetRow(row, a, b, c, -d);
    }
    Vector corner;
    // Cramer's rule divides by the determinant, which is zero when two of the planes are parallel:
    // such planes have no single corner.
    if (!system.Cramer(corner))
        return false;
    Transform frame;
    // Plane 1's normal sets the frame's Z and plane 3's normal clocks X about it. Plane 2
    // influences only the corner's position, so swapping planes changes the orientation sent.
    frame.SetRotationZThenClockX(operation->plane1.GetNormal().Normalized(),
                                 operation->plane3.GetNormal().Normalized());
    frame.SetTranslation(corner);
    PrepareInches();
    Vector polar = corner.XYZtoRTP();
    // The offsets were already given to each plane's fit in FitGeometry, so the corner is sent
    // with zero ones; applying them again would move it.
    float zero = 0.0f;
    double rms = 0.0;
    int rejected = 0;
    const bool result =
        link->SendMeasurement(instrument, polar, frame, &zero, &zero, &m_temperature, &m_pressure,
                              &m_humidity, &rms, &rejected, QString(), QString(),
                              DescriptionLines(QStringLiteral("\n")), false, true, true, 0);
    const QString target = link->GetTargetName();
    const QString suffixes[] = {QStringLiteral("_Plane1"), QStringLiteral("_Plane2"),
                                QStringLiteral("_Plane3")};
    ProjectionPlane* owned[] = {&operation->plane1, &operation->plane2, &operation->plane3};
    for (int i = 0; i < 3; ++i) {
        ProjectionPlane& plane = *owned[i];
        // Planes not wanted or not fitted are skipped. A plane that fails to send is only logged,
        // as the result returned is that of the corner.
        if (!plane.regenerate || !plane.fitted)
            continue;
        QString name = target + T(suffixes[i]);
        Sent(SocketGeometry(instrument)
                 .SendPlane(plane.frame, plane.boundingPoints, name, plane.fitNotes),
             name);
    }
    return result;
}

// Turns the samples stored so far into one of the operation's helper planes. The samples are used
// up: both ways out clear the stored set, so the next plane or the actual point does not start
// with this plane's samples.
bool TkrUBProcessor::FitAuxiliaryPlane(PlaneHolder& plane, const QString& title) {
    XYZVecArrayFromStoredData(fitPoints);
    PlaneFit fit;
    QStringList notes;
    QString name;
    // The dialog is never shown for a helper plane, but outside quiet mode the tolerance question
    // can still appear. On failure the plane is left unchanged.
    if (!FitGeometry(fit, notes, name, false)) {
        ClearStoredDataSet();
        return false;
    }
    // Has to happen before the stored set is cleared, since SendPlanePoints reads the samples from
    // there.
    if (plane.sendMeasuredPoints)
        SendPlanePoints(T(title));
    plane.fitNotes << QStringLiteral("%1 %2 %3")
                          .arg(T(QStringLiteral("Fit Using ")), QString::number(plane.pointsNeeded),
                               T(QStringLiteral(" Points")));
    fit.ReportStats(plane.fitNotes);
    plane.fitNotes << QString();
    Transform frame;
    fit.GetFrame(frame);
    VectorArray boundary;
    fit.GetBoundingPoints(boundary);
    // A shift plane also needs its shift distance, converted from metres: 0.0127 m is passed as
    // 0.5 in. The cast picks that overload, as the other planes take only frame and boundary.
    if (auto* shift = dynamic_cast<ShiftPlane*>(&plane))
        shift->SetPlane(frame, boundary, operation->shiftValue.GetValue() * Units::LocalToInches);
    else
        plane.SetPlane(frame, boundary);
    ClearStoredDataSet();
    // Set last, once frame, boundary and notes are in place, because MakeGeometry and
    // MakeOperationPlanes take this flag as leave to send the plane.
    plane.fitted = true;
    return true;
}

bool TkrUBProcessor::FitProjectionPlane() {
    return FitAuxiliaryPlane(operation->projectionPlane, QStringLiteral("Projection Plane"));
}

bool TkrUBProcessor::FitShiftPlane() {
    return FitAuxiliaryPlane(operation->shiftPlane, QStringLiteral("Shift Plane"));
}

bool TkrUBProcessor::FitShankPlane() {
    return FitAuxiliaryPlane(operation->shankPoint, QStringLiteral("Shank Plane"));
}

bool TkrUBProcessor::FitPlane1() {
    return FitAuxiliaryPlane(operation->plane1, QStringLiteral("Plane 1"));
}

bool TkrUBProcessor::FitPlane2() {
    return FitAuxiliaryPlane(operation->plane2, QStringLiteral("Plane 2"));
}

bool TkrUBProcessor::FitPlane3() {
    return FitAuxiliaryPlane(operation->plane3, QStringLiteral("Plane 3"));
}

bool TkrUBProcessor::FitSPCircIntersectionPlane() {
    return FitAuxiliaryPlane(operation->singlePointCircle, QStringLiteral("Intersection Plane"));
}

// Sends the samples behind a helper plane under a group of their own. True means the link was
// there and the points were handed over, not that the host took them.
bool TkrUBProcessor::SendPlanePoints(const QString& planeName) {
    VXTrackerLink* link = Link("SendMeasurementArray");
    if (!link)
        return false;
    PrepareInches();
    DoubleArray times;
    m_storedSet.MakeDoubleArrayTimeStamps(times);
    const QString target = link->GetTargetName();
    const QString group = link->GetGroupName();
    // The link's group is changed only for this send: group G, target P1 and "Plane 1" give "G::P1
    // -Plane 1-Measured". Names are read first so they can be put back.
    link->SetGroupName(group + QStringLiteral("::") + target + QStringLiteral(" -") + planeName +
                       QStringLiteral("-Measured"));
    const int n = int(m_storedSet.GetSize());
    // The last sample decides for the whole set whether it is sent as 6D; otherwise no frames are
    // built and a null pointer is passed.
    const bool last6D = n > 0 && m_storedSet.GetAt(n - 1)->hasRotation;
    TransformArray frames;
    if (last6D)
        m_storedSet.MakeTransformArray(frames);
    const VXdhvInchesArray polars = VXdhvInches::FromDataSet(m_storedSet);
    link->SendMeasurementArray(instrument, polars, times, last6D ? &frames : nullptr,
                               &m_radialInches, &m_planarInches, &m_temperature, &m_pressure,
                               &m_humidity, last6D, 0);
    // Later points are named from the link, so both names must be back before returning; otherwise
    // the measurement itself would land in the plane's group.
    link->SetTargetName(target);
    link->SetGroupName(group);
    return true;
}
