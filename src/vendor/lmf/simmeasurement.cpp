/*
 * Runs the simulated measurements: StartMeasurement checks the state, reads the selected profile
 * and schedules a job, whose callback samples or scans and raises MeasurementArrived. A stationary
 * point takes one job, while time, distance and scan runs queue their next tick from the present
 * one. m_job, measuring and the status change together: EndRun resets them, and each callback
 * first zeroes m_job because its job has already fired. Direction, noise and units come from the
 * shared SimState. NoteLocked and NoteLost bring in the state of the beam, and losing it ends a
 * run.
 */
#include "vendor/lmf/simmeasurement.h"

#include "framework/clock.h"
#include "ulvo/ulvomath.h"
#include "vendor/lmf/simscan.h"
#include "vendor/lmf/simscheduler.h"
#include "vendor/lmf/simtrackerobject.h"

#include <QTime>
#include <cmath>
#include <vector>

namespace lmf::sim {

// The list stores bare numbers, so each call wraps one in a new Condition; two calls with the same
// index return different objects.
LmfPtr<LmfMeasurementCondition> Conditions::Item(int index) {
    Enter("LmfMeasurementConditions", "Item");
    CheckIndex(numbers, index, "LmfMeasurementConditions");
    return std::make_shared<Condition>(numbers.at(index));
}

// Keeps each number in the list at most once and raises Changed only when the membership really
// changes, so callers may repeat the same state freely.
void Conditions::Set(qint32 number, bool unmet) {
    if (numbers.contains(number) == unmet)
        return;
    if (unmet)
        numbers.append(number);
    else
        numbers.removeAll(number);
    Raise(LmfMeasurementConditionsEvents::kIid, LmfMeasurementConditionsEvents::Changed,
          {SelfArg()});
}

void Status::Change(short newValue) {
    if (newValue == value)
        return;
    // Stored before the event is raised, so a handler that reads the status sees the new value.
    value = newValue;
    Raise(LmfMeasurementStatusEvents::kIid, LmfMeasurementStatusEvents::Changed,
          {SelfArg(), EventArg(value)});
}

// A profile has to go through the measurement to reach the collection that owns the selection. It
// passes the shared pointer obtained from self, because SelectProfile compares and stores owners,
// not raw pointers.
void Profile::Select() {
    Enter("LmfMeasurementProfile", "Select");
    Sim()->objects->measurement->profiles->SelectProfile(
        std::dynamic_pointer_cast<Profile>(self.lock()));
}

CustomTriggerProfile::CustomTriggerProfile(std::weak_ptr<SimState> state)
    : Profile(state, QStringLiteral("Custom Trigger")),
      clockSource(std::make_shared<EnumSetting>(state, 0, 2)),
      startStopActiveLevel(std::make_shared<EnumSetting>(state, 0, 2)),
      startStopSource(std::make_shared<EnumSetting>(state, 0, 2)),
      clockTransmission(std::make_shared<EnumSetting>(state, 0, 2)),
      minimalTimeDelay(std::make_shared<RangedDouble>(state, 0.0, 1000.0, 1.0,
                                                      QStringLiteral("MinimalTimeDelay"))),
      packetRate(std::make_shared<RangedInt>(state, 1, 1000, 10)) {
    OfferEvents(LmfCustomTriggerProfileEvents::kIid);
}

LmfPtr<LmfMeasurementProfile> Profiles::Item(int index) {
    Enter("LmfMeasurementProfiles", "Item");
    CheckIndex(items, index, "LmfMeasurementProfiles");
    return items.at(index);
}

// Compares by identity, so selecting the current profile again raises no event. The new selection
// is in place before SelectedChanged goes out.
void Profiles::SelectProfile(const std::shared_ptr<Profile>& profile) {
    if (profile == selected)
        return;
    selected = profile;
    Raise(LmfMeasurementProfilesEvents::kIid, LmfMeasurementProfilesEvents::SelectedChanged,
          {SelfArg(), Obj(profile)});
}

// The name must match exactly; with none matching the result is null, which the caller has to
// check.
std::shared_ptr<Profile> Profiles::Find(const QString& name) const {
    for (const auto& profile : items)
        if (profile->ProfileName() == name)
            return profile;
    return nullptr;
}

PrecisePosition::PrecisePosition(const SimPoint& p, double deviation)
    : m_h(std::make_shared<PreciseValue>(p.h, deviation)),
      m_v(std::make_shared<PreciseValue>(p.v, deviation)),
      m_d(std::make_shared<PreciseValue>(p.d, deviation)),
      m_rms(std::make_shared<Reading>(deviation)) {}

// The deviations are not in the order of the coordinates: index 0 belongs to the distance, 1 to
// the horizontal and 2 to the vertical angle. The other constructor uses one deviation for all
// three and for the RMS.
PrecisePosition::PrecisePosition(const SimPoint& p)
    : m_h(std::make_shared<PreciseValue>(p.h, p.deviations[1])),
      m_v(std::make_shared<PreciseValue>(p.v, p.deviations[2])),
      m_d(std::make_shared<PreciseValue>(p.d, p.deviations[0])),
      m_rms(std::make_shared<Reading>(p.rms)) {}

PreciseAngles::PreciseAngles(const SimPoint& p)
    : m_a(std::make_shared<PreciseValue>(p.a, 0.0)), m_b(std::make_shared<PreciseValue>(p.b, 0.0)),
      m_c(std::make_shared<PreciseValue>(p.c, 0.0)) {}

LmfPtr<LmfMeasurementResult> Results::Item(int index) {
    CheckIndex(items, index, "LmfMeasurementResults");
    return items.at(index);
}

LmfPtr<LmfTriggeredMeasurement> TriggeredList::Item(int index) {
    CheckIndex(items, index, "LmfTriggeredMeasurements");
    return items.at(index);
}

Measurement::Measurement(std::weak_ptr<SimState> state)
    : Source(state), profiles(Make<sim::Profiles>(state)), status(Make<sim::Status>(state)) {
    OfferEvents(LmfMeasurementEvents::kIid);
}

// Scheduled callbacks capture a bare this, so a pending job must not outlive the object.
Measurement::~Measurement() {
    SimScheduler::Instance().Cancel(m_job);
}

LmfPtr<LmfMeasurementProfiles> Measurement::Profiles() {
    Enter("LmfMeasurement", "Profiles");
    return profiles;
}

LmfPtr<LmfMeasurementStatus> Measurement::Status() {
    Enter("LmfMeasurement", "Status");
    return status;
}

VARIANT_BOOL Measurement::IsMeasuring() {
    Enter("LmfMeasurement", "IsMeasuring");
    return ToVariantBool(measuring);
}

// Noise is added in the simulator's own units and the sum is then converted by Angle or Length to
// those the host has chosen. What TargetNow leaves alone keeps the head's direction and a distance
// of 0. The three orientation angles get no noise and are filled only for six degrees of freedom.
SimPoint Measurement::Sample(bool sixD) const {
    const auto state = Sim();
    SimPoint p;
    double h = state->headH, v = state->headV, d = 0;
    state->TargetNow(h, v, d);
    p.h = state->Angle(h + state->Noise(state->angleNoise));
    p.v = state->Angle(v + state->Noise(state->angleNoise));
    p.d = state->Length(d + state->Noise(state->distanceNoise));
    p.sixD = sixD;
    if (sixD) {
        p.a = state->Angle(state->orientation[0]);
        p.b = state->Angle(state->orientation[1]);
        p.c = state->Angle(state->orientation[2]);
    }
    p.time = SimState::Now();
    return p;
}

std::shared_ptr<LmfMeasurementResult> Measurement::StreamResult(bool sixD, qint32 flag) const {
    SimPoint p = Sample(sixD);
    p.flag = flag;
    const auto state = Sim();
    if (state->preciseStamps) {
        // Copies the whole of stampFields, so p.stamp must be at least as long.
        std::copy(std::begin(state->stampFields), std::end(state->stampFields), p.stamp);
        if (sixD)
            return std::make_shared<Stamped<Stream6D>>(p);
        return std::make_shared<Stamped<Stream3D>>(p);
    }
    if (sixD)
        return std::make_shared<Stream6D>(p);
    return std::make_shared<Stream3D>(p);
}

// An empty list still raises the event but leaves last at the previous result. last has to be
// taken before the list is moved into the collection. The third event argument is the place for an
// exception, which Fail fills.
void Measurement::Arrive(QList<std::shared_ptr<LmfMeasurementResult>> results) {
    auto collection = std::make_shared<Results>();
    if (!results.isEmpty())
        last = results.last();
    collection->items = std::move(results);
    Raise(LmfMeasurementEvents::kIid, LmfMeasurementEvents::MeasurementArrived,
          {SelfArg(), Obj(collection), NoObj()});
}

// A failure travels by the same event as a result, with the collection empty and the exception in
// its place; last keeps the previous result.
void Measurement::Fail(qint32 number) {
    Raise(LmfMeasurementEvents::kIid, LmfMeasurementEvents::MeasurementArrived,
          {SelfArg(), NoObj(), EventArg(LmfPtr<LmfUnknown>(MakeException(number)))});
}

// Callbacks call this with m_job already 0, when there is no job left to cancel. measuring is
// cleared before the status event, so a handler of that event finds the run over.
void Measurement::EndRun(short statusValue) {
    SimScheduler::Instance().Cancel(m_job);
    m_job = 0;
    measuring = false;
    status->Change(statusValue);
}

// During a run the status stays Measuring, and EndRun sets the next one; only the condition is
// updated at once.
void Measurement::NoteLocked() {
    status->conditions->Set(LmfConditionNumber::NoTarget, false);
    if (!measuring)
        status->Change(LmfMeasurementStatusValue::Ready);
}

// The condition is added before the status changes, so a handler of the status event already finds
// the reason in the list. A run in progress also ends with an exception event, after measuring has
// been cleared.
void Measurement::NoteLost() {
    status->conditions->Set(LmfConditionNumber::NoTarget, true);
    if (measuring) {
        EndRun(LmfMeasurementStatusValue::NotReady);
        Fail(LmfConditionNumber::NoTarget);
    } else {
        status->Change(LmfMeasurementStatusValue::NotReady);
    }
}

// All refusals are thrown before measuring is set, so a rejected start raises no event and leaves
// a run already in progress untouched. The choice of profile is made here once; selecting another
// during a run does not switch to its branch.
void Measurement::StartMeasurement() {
    Enter("LmfMeasurement", "StartMeasurement");
    const auto state = Sim();
    if (measuring)
        throw MakeException(200100);
    if (!state->initialized)
        throw MakeException(LmfConditionNumber::NotInitialized);
    if (!state->laserWarmedUp)
        throw MakeException(LmfConditionNumber::LaserWarmingUp);
    const auto profile = profiles->selected;
    const bool sixD = bool(std::dynamic_pointer_cast<Probe>(state->objects->targets->selected));
    const bool triggered = std::dynamic_pointer_cast<CustomTriggerProfile>(profile) ||
                           std::dynamic_pointer_cast<TouchTriggerProfile>(profile);
    // A scan measures surfaces and needs no reflector in the beam.
    const ScanPlan plan = PlanScan(profile);
    if (plan.refused)
        throw MakeException(sim::kShapeEdgeEitherWayRound);
    const bool feature = bool(std::dynamic_pointer_cast<FeatureScanProfile>(profile));
    // Besides the scans, the feature scan and the two trigger profiles may start without a locked
    // target; any other profile needs one.
    if (!triggered && !plan.scan && !feature && !state->locked)
        throw MakeException(LmfConditionNumber::NoTarget);
    measuring = true;
    status->Change(LmfMeasurementStatusValue::Measuring);
    if (auto stationary = std::dynamic_pointer_cast<StationaryProfile>(profile)) {
        static const char* const kDurations[] = {"StationaryPrecise", "StationaryStandard",
                                                 "StationaryFast"};
        // Keeps the index inside kDurations: an accuracy of 5 becomes 2 and uses "StationaryFast",
        // and -1 becomes 0 and uses "StationaryPrecise".
        const qint32 accuracy = std::clamp(stationary->accuracy->value, 0, 2);
        m_job = SimScheduler::Instance().After(
            state->Duration(QString::fromLatin1(kDurations[accuracy])), [this, sixD] {
                m_job = 0;
                // A failed point ends with its exception, the beam still on.
                if (const qint32 failure =
                        Sim()->TakeCompletionFailure(QStringLiteral("StartMeasurement"))) {
                    EndRun(LmfMeasurementStatusValue::Ready);
                    Fail(failure);
                    return;
                }
                const SimPoint p = Sample(sixD);
                std::shared_ptr<LmfMeasurementResult> result;
                if (sixD)
                    result = std::make_shared<Point6D>(p);
                else
                    result = std::make_shared<Point3D>(p);
                // The run ends before the result goes out, so a handler of MeasurementArrived can
                // start the next point at once; with measuring still set, StartMeasurement would
                // throw.
                EndRun(LmfMeasurementStatusValue::Ready);
                Arrive({result});
            });
    } else if (auto timed = std::dynamic_pointer_cast<ContinuousTimeProfile>(profile)) {
        const double period = timed->period->value;
        // The start time goes along with every tick, so each due time is worked out from it and
        // not from the tick before.
        const quint32 start = Clock::GetTickCount();
        m_job = SimScheduler::Instance().After(
            quint32(std::lround(period)), [this, start, period] { StreamTick(start, 1, period); });
    } else if (feature) {
        // A feature scan delivers no results here; the host learns of its end from the status
        // change alone.
        m_job =
            SimScheduler::Instance().After(state->Duration(QStringLiteral("FeatureScan")), [this] {
                m_job = 0;
                EndRun(LmfMeasurementStatusValue::Ready);
            });
    } else if (plan.scan && plan.parts == 0) {
        // An area scan without regions or a line scan without lines ends inside this call: the
        // host sees Measuring and then Ready, and no job is queued.
        EndRun(LmfMeasurementStatusValue::Ready);
    } else if (plan.scan) {
        const quint32 start = Clock::GetTickCount();
        m_job = SimScheduler::Instance().After(
            kScanTickMs, [this, start, plan] { ScanTick(start, plan, ScanCursor()); });
    } else if (std::dynamic_pointer_cast<ContinuousDistanceProfile>(profile)) {
        // This first sighting is only the reference for the distance moved and is not delivered.
        const SimPoint first = Sample(false);
        m_job = SimScheduler::Instance().After(
            10, [this, first] { DistanceTick(first.h, first.v, first.d); });
    }
}

Measurement::ScanPlan Measurement::PlanScan(const std::shared_ptr<Profile>& profile) const {
    const auto state = Sim();
    ScanPlan plan;
    auto parts = std::make_shared<std::vector<ScanPart>>();
    const auto area = std::dynamic_pointer_cast<AreaScanProfile>(profile);
    if (area) {
        plan.msPerPart = state->Duration(QStringLiteral("AreaScanRegion"));
        for (const auto& region : area->regions->items) {
            // The size is read before the part is added, so the regions are numbered from 1 in
            // their order.
            auto grid = std::make_shared<AreaGrid>(*region, *state, qint32(parts->size()) + 1);
            plan.refused = plan.refused || grid->Refused();
            parts->push_back({std::move(grid), {}});
        }
    } else if (const auto line = std::dynamic_pointer_cast<LineScanProfile>(profile)) {
        plan.msPerPart = state->Duration(QStringLiteral("LineScanLine"));
        qint32 next = 1;
        for (const auto& item : line->lines->items) {
            bool refused = false;
            parts->push_back({nullptr, LineStripes(*item, *state, next, refused)});
            plan.refused = plan.refused || refused;
            // Stripe numbers run on from line to line: if the first line gives stripes 1 to 12,
            // the second begins at 13.
            next += qint32(parts->back().stripes.size());
        }
    } else if (std::dynamic_pointer_cast<RingScanProfile>(profile)) {
        plan.msPerPart = state->Duration(QStringLiteral("RingScan"));
        // The single part has no steps, so the loop below fills it with stripes around the head.
        parts->emplace_back();
    } else {
        return plan;
    }
    plan.scan = true;
    plan.parts = int(parts->size());
    // A part without a shape gives one stripe around the head per tick of its
    // time; an area scan numbers its stripes within each region, the others
    // through the whole scan.
    qint32 lastNumber = 0;
    for (std::size_t part = 0; part < parts->size(); ++part) {
        ScanPart& planned = (*parts)[part];
        if (planned.Steps() == 0) {
            // ScanTick prefers a grid to the stripe list, so an empty grid has to go or the
            // stripes added here would never be used. The tick count is at least 1, even when the
            // part's time is shorter than one stripe's.
            planned.grid = nullptr;
            const auto ticks = qint32(std::max<quint32>(plan.msPerPart / kStripeMs, 1));
            const qint32 first = area ? 1 : lastNumber + 1;
            for (qint32 i = 0; i < ticks; ++i)
                planned.stripes.push_back({area ? qint32(part) + 1 : 1, first + i, {}, {}});
        }
        if (!planned.stripes.empty())
            lastNumber = planned.stripes.back().number;
    }
    // The parts are held by shared pointer, so copying the plan into the callback of each tick
    // does not copy the stripes.
    plan.partList = std::move(parts);
    return plan;
}

// Appends one stripe to points. A stripe with angles must have as many distances, since both lists
// are read with the same index.
void Measurement::AddStripePoints(const PlannedStripe& stripe,
                                  QList<std::shared_ptr<LmfMeasurementResult>>& points) const {
    const auto state = Sim();
    const auto scanPoint = [&](SimPoint p) {
        p.type = LmfMeasurementType::ScanPoint;
        p.stripe = stripe.number;
        p.region = stripe.region;
        p.firstSignal = 0.0005;
        p.secondSignal = 0.05;
        points.append(std::make_shared<Stream3D>(p));
    };
    // Without planned angles the stripe is spread around the present sighting in steps of 0.01
    // degrees: the point with i = 5 in stripe 3 lies 0.05 degrees further horizontally and 0.03
    // vertically.
    if (stripe.angles.isEmpty()) {
        for (int i = 0; i < kPointsPerStripe; ++i) {
            SimPoint p = Sample(false);
            p.h += state->Angle(0.01 * i);
            p.v += state->Angle(0.01 * stripe.number);
            scanPoint(p);
        }
        return;
    }
    // A stripe's points carry the time it was measured.
    const DATE now = SimState::Now();
    // Three draws a point, in the order the points take them.
    std::vector<double> draws(std::size_t(stripe.angles.size()) * 3);
    RandomSource::FillUniform(draws.data(), qsizetype(draws.size()));
    for (qsizetype i = 0; i < stripe.angles.size(); ++i) {
        // The point with index 2 takes draws 6, 7 and 8, for horizontal, vertical and distance.
        // Planned angles and distances are already in the host's units, so only the noise is
        // converted.
        const double* draw = draws.data() + 3 * i;
        SimPoint p;
        p.h = stripe.angles[i].x() + state->Angle(SimState::NoiseOf(draw[0], state->angleNoise));
        p.v = stripe.angles[i].y() + state->Angle(SimState::NoiseOf(draw[1], state->angleNoise));
        p.d = stripe.distances[i] + state->Length(SimState::NoiseOf(draw[2], state->distanceNoise));
        p.time = now;
        scanPoint(p);
    }
}

void Measurement::ScanTick(quint32 start, ScanPlan plan, ScanCursor at) {
    m_job = 0;
    const auto state = m_sim.lock();
    // Needed for a handler that stops the run during Arrive: m_job is 0 at that moment, so EndRun
    // has nothing to cancel, and the tick queued afterwards ends here.
    if (!state || !measuring)
        return;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
    // gives 32 ms.
    const quint32 elapsed = Clock::GetTickCount() - start;
    const quint32 total = plan.msPerPart * quint32(plan.parts);
    const bool last = elapsed >= total;
    // The next stripe due by now, each part's in proportion to its time gone;
    // one stripe a pass, so the host has each stripe while the next is made.
    QList<std::shared_ptr<LmfMeasurementResult>> points;
    while (at.part < plan.parts && points.isEmpty()) {
        const ScanPart& part = plan.partList->at(std::size_t(at.part));
        const qsizetype steps = part.Steps();
        if (at.step >= steps) {
            // The next part begins at its first step, with the grid's stripe numbers back at 1.
            at = {at.part + 1, 0, 1};
            continue;
        }
        // The part's own share of time: with 2000 ms a part and 3000 ms elapsed, part 1 is half
        // done, giving 0.5. On the last pass every part counts as complete, so steps still
        // outstanding are all due. The lower limit of 1 in the divisor avoids a division by zero.
        const double gone =
            last ? 1.0
                 : std::clamp((double(elapsed) - double(at.part) * double(plan.msPerPart)) /
                                  double(std::max<quint32>(plan.msPerPart, 1)),
                              0.0, 1.0);
        // With 10 steps and a quarter of the time gone, the ceiling of 2.5 is 3, so steps 0 to 2
        // are due. The small subtraction keeps a product that rounding has put a hair above 3 from
        // counting as 4.
        if (at.step >= qsizetype(std::ceil(double(steps) * gone - 1e-9)))
            break;
        if (part.grid) {
            const PlannedStripe stripe = part.grid->Line(at.step, at.number);
            // A grid line that yields no points uses up its step but no stripe number, so the
            // delivered numbers have no gaps. The loop then tries the next step, as points is
            // still empty.
            if (!stripe.angles.isEmpty()) {
                AddStripePoints(stripe, points);
                ++at.number;
            }
        } else {
            AddStripePoints(part.stripes[std::size_t(at.step)], points);
        }
        ++at.step;
    }
    if (!points.isEmpty()) {
        // Counted before the list is moved away, and before the event, so a handler already finds
        // this stripe in the total.
        state->scanPointsDelivered += quint64(points.size());
        Arrive(std::move(points));
        // No delay: further stripes may already be due, and the next tick works out afresh which
        // are.
        m_job = SimScheduler::Instance().After(0, [=, this] { ScanTick(start, plan, at); });
        return;
    }
    // Reached only when a pass found no stripe to deliver, so Ready follows the final stripe even
    // if the scan has run past its time.
    if (last) {
        EndRun(LmfMeasurementStatusValue::Ready);
        return;
    }
    // elapsed is below total here, so the subtraction cannot wrap. The smaller value brings the
    // closing tick at the end of the scan: with 5 ms left it waits no longer than 5 ms.
    m_job = SimScheduler::Instance().After(std::min(kScanTickMs, total - elapsed),
                                           [=, this] { ScanTick(start, plan, at); });
}

void Measurement::StreamTick(quint32 start, quint64 index, double period) {
    m_job = 0;
    const auto state = m_sim.lock();
    if (!state || !measuring)
        return;
    // Read again on each tick, so changing the target during a run changes the kind of the
    // following results.
    const bool sixD = bool(std::dynamic_pointer_cast<Probe>(state->objects->targets->selected));
    Arrive({StreamResult(sixD)});
    // Rounding from the start time keeps errors from adding up: at a period of 33.4 ms the results
    // after the first are due at 67, 100 and 134 ms.
    const quint32 next = start + quint32(std::lround(period * double(index + 1)));
    m_job = SimScheduler::Instance().After(next - Clock::GetTickCount(),
                                           [=, this] { StreamTick(start, index + 1, period); });
}

// The arguments are the position of the last delivered point, or of the first sighting before
// there is one; each tick hands them to the next.
void Measurement::DistanceTick(double lastH, double lastV, double lastD) {
    m_job = 0;
    const auto state = m_sim.lock();
    if (!state || !measuring)
        return;
    const auto profile = std::dynamic_pointer_cast<ContinuousDistanceProfile>(profiles->selected);
    // The increment is read on each tick, so a change applies during the run. If another kind of
    // profile has been selected since, it is 0 and nothing is delivered, though the ticks go on.
    const double increment = profile ? state->Length(profile->increment->value) : 0.0;
    const SimPoint p = Sample(false);
    // Chord between the two sightings; angles in the units chosen do not
    // matter for a small step when the distance dominates.
    const double toRadians = state->Angle(180.0) / 3.141592653589793;
    // The horizontal difference has to be taken round the circle: from 359.9 to 0.1 degrees is
    // 0.2, not 359.8, which at a distance of 1000 makes about 3.5. The vertical angle is
    // subtracted directly.
    const double dh = AngleDifference(p.h, lastH, state->Angle(360.0)) / toRadians * p.d;
    const double dv = (p.v - lastV) / toRadians * p.d;
    double moved = std::sqrt(dh * dh + dv * dv + (p.d - lastD) * (p.d - lastD));
    if (moved >= increment && increment > 0) {
        Arrive({std::make_shared<Stream3D>(p)});
        // The reference moves only with a delivery, so slow motion adds up: with an increment of 1
        // and 0.4 per tick in a straight line, the third tick delivers at 1.2.
        lastH = p.h;
        lastV = p.v;
        lastD = p.d;
    }
    m_job = SimScheduler::Instance().After(10, [=, this] { DistanceTick(lastH, lastV, lastD); });
}

// Outside a run this does nothing and raises no event. A stationary point stopped before its time
// is up delivers no result.
void Measurement::StopMeasurement() {
    Enter("LmfMeasurement", "StopMeasurement");
    if (measuring)
        EndRun(LmfMeasurementStatusValue::Ready);
}

// Works within the call: the result is returned and kept in last, and neither measuring nor the
// status is changed here. The distance and the target passed in are ignored.
LmfPtr<LmfMeasurementResult> Measurement::GoAndMeasureStationary(double horizontalAngle,
                                                                 double verticalAngle, double,
                                                                 const LmfPtr<LmfTarget>&) {
    Enter("LmfMeasurement", "GoAndMeasureStationary");
    const auto state = Sim();
    // The head is kept in degrees and the arguments come in the host's units. If a half circle is
    // 200 there, the factor is 0.9 and an angle of 100 becomes 90 degrees.
    const double toDegrees = 180.0 / state->Angle(180.0);
    state->headH = horizontalAngle * toDegrees;
    state->headV = verticalAngle * toDegrees;
    // The head must be turned before the lock is tried; when that fails, it is not turned back
    // here.
    if (!state->TryLock())
        throw MakeException(LmfConditionNumber::NoTarget);
    last = std::make_shared<Point3D>(Sample(false));
    return last;
}

} // namespace lmf::sim
