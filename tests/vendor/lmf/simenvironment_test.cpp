// The simulated tracker's weather station, part-temperature sensor, power
// states, scripted setting limits, finder collection, and the end of its
// connections when a test lets the tracker go.
#include "vendor/lmf/simtracker.h"

#include "support/lmf/simfixture.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;
using lmf::test::LmfSimFixture;

namespace {

// Widens any interface pointer to the base type that the advise calls and Listen take.
LmfPtr<LmfUnknown> U(const LmfPtr<LmfUnknown>& object) {
    return object;
}

} // namespace

class SimEnvironmentTest : public LmfSimFixture {};

TEST_F(SimEnvironmentTest, WeatherSourceDecidesWhichValuesTheEventReports) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = ConnectInDriverUnits("at500simulator");
    const auto meteo = tracker->MeteoStation();
    // Listening starts before the first change, so the events can be matched one for one with the
    // steps below.
    const auto sink = Listen(U(meteo), LmfMeteoStationEvents::kIid);
    EXPECT_EQ(meteo->Mode()->Value(), LmfMeteoModeValue::Station);
    EXPECT_EQ(meteo->State()->Number(), 1);

    // The arguments are temperature, pressure and humidity, while the event and the table below
    // put humidity before pressure.
    sim->SetWeather(22.0, 750.0, 35.0);
    meteo->Mode()->SetValue(LmfMeteoModeValue::Manual);
    EXPECT_EQ(meteo->State()->Number(), 0);
    meteo->ManualTemperature()->SetValue(18.5);
    meteo->ManualPressure()->SetValue(740.0);
    meteo->ManualHumidity()->SetValue(60.0);
    // The live sensors keep reading while the manual values are in use; in
    // manual mode they raise no event.
    sim->SetWeather(23.0, 751.0, 36.0);
    EXPECT_DOUBLE_EQ(meteo->Temperature()->Value(), 23.0);
    EXPECT_DOUBLE_EQ(meteo->ManualTemperature()->Value(), 18.5);
    meteo->Mode()->SetValue(LmfMeteoModeValue::Station);
    // A value that is neither mode is refused. It must raise no event either, or the count below
    // would be seven.
    EXPECT_THROW(meteo->Mode()->SetValue(2), LmfComError);
    QCoreApplication::sendPostedEvents();

    struct Reported {
        double temperature, humidity, pressure;
    };
    // Row by row: the first live weather; the switch to manual, with the manual values still at
    // 20, 50 and 760; the three manual settings, each changing one column; and the return to the
    // station, which reports the live values set in the meantime. The live change made in manual
    // mode has no row of its own.
    const Reported expected[] = {
        {22.0, 35.0, 750.0}, {20.0, 50.0, 760.0}, {18.5, 50.0, 760.0},
        {18.5, 50.0, 740.0}, {18.5, 60.0, 740.0}, {23.0, 36.0, 751.0},
    };
    ASSERT_EQ(sink->events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        // The reported values begin at argument 1.
        EXPECT_DOUBLE_EQ(sink->events[i].Arg<double>(1), expected[i].temperature);
        EXPECT_DOUBLE_EQ(sink->events[i].Arg<double>(2), expected[i].humidity);
        EXPECT_DOUBLE_EQ(sink->events[i].Arg<double>(3), expected[i].pressure);
    }
}

TEST_F(SimEnvironmentTest, ManualValuesKeepTheirLimitsInTheUnitsChosen) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = ConnectInDriverUnits("ats600simulator");
    const auto meteo = tracker->MeteoStation();
    sim->SetLimits("ManualTemperature", 0.0, 40.0);
    const auto temperature = meteo->ManualTemperature();
    EXPECT_DOUBLE_EQ(temperature->MinValue(), 0.0);
    EXPECT_DOUBLE_EQ(temperature->MaxValue(), 40.0);
    // The upper limit itself is allowed. The 40.5 after it is refused and leaves 40 in place.
    temperature->SetValue(40.0);
    EXPECT_THROW(temperature->SetValue(40.5), LmfComError);
    EXPECT_DOUBLE_EQ(temperature->Value(), 40.0);

    tracker->Settings()->Units()->SetTemperatureUnit(LmfTemperatureUnit::Fahrenheit);
    // Limits and value follow the unit through the same object: 0 and 40 degrees Celsius become 32
    // and 104 Fahrenheit, and the stored 40 reads as 104.
    EXPECT_DOUBLE_EQ(temperature->MinValue(), 32.0);
    EXPECT_DOUBLE_EQ(temperature->MaxValue(), 104.0);
    EXPECT_DOUBLE_EQ(temperature->Value(), 104.0);
    // Written in Fahrenheit and read back in Celsius: (68 - 32) * 5 / 9 = 20, compared with a
    // tolerance because of the rounding on the way.
    temperature->SetValue(68.0);
    tracker->Settings()->Units()->SetTemperatureUnit(LmfTemperatureUnit::Celsius);
    EXPECT_NEAR(temperature->Value(), 20.0, 1e-12);
    // Humidity has its own limit, untouched by the scripted temperature limits and the change of
    // unit.
    EXPECT_DOUBLE_EQ(meteo->ManualHumidity()->MaxValue(), 95.0);
}

TEST_F(SimEnvironmentTest, PartTemperatureSensorReadsOnlyWhileConnected) {
    const auto sim = SimTracker::Find("AT960Simulator");
    const auto tracker = ConnectInDriverUnits("AT960Simulator");
    const auto sensor = tracker->MeteoStation()->ObjectTemperature();
    const auto flag = Listen(U(sensor->Connected()), LmfStateFlagEvents::kIid);
    EXPECT_EQ(sensor->Connected()->Value(), VARIANT_FALSE);
    // Without a sensor, reading throws; a caller has to look at Connected first.
    EXPECT_THROW(sensor->Value(), LmfComError);
    sim->SetPartTemperature(21.25, true);
    EXPECT_EQ(sensor->Connected()->Value(), VARIANT_TRUE);
    EXPECT_DOUBLE_EQ(sensor->Value(), 21.25);
    // The temperature is the same as before, so the refusal that follows is due to the connection
    // flag alone.
    sim->SetPartTemperature(21.25, false);
    EXPECT_THROW(sensor->Value(), LmfComError);
    QCoreApplication::sendPostedEvents();
    // One event for each change of the flag; the refused reads raise none.
    ASSERT_EQ(flag->events.size(), 2);
    EXPECT_TRUE(flag->events[0].Arg<bool>(1));
    EXPECT_FALSE(flag->events[1].Arg<bool>(1));
}

TEST_F(SimEnvironmentTest, SecondPowerStateIsScriptedAndRaisedOnItsOwn) {
    const auto sim = SimTracker::Find("at500simulator");
    const auto tracker = ConnectInDriverUnits("at500simulator");
    const auto source = tracker->PowerSource();
    const auto first = source->PowerSupply();
    const auto second = source->SecondPowerSupply();
    EXPECT_FALSE(first == second);
    const auto events = QList<IID>{LmfBatteryEvents::kIid, LmfPowerSupplyKindEvents::kIid};
    // Each supply has its own sink, so an event sent to the wrong one would show.
    auto firstSink = std::make_shared<test::RecordingSink>(events);
    auto secondSink = std::make_shared<test::RecordingSink>(events);
    // One variable serves all three connections because none of them is unadvised here.
    quint32 cookie = 0;
    ASSERT_TRUE(
        AfxConnectionAdvise(U(first->Battery()), LmfBatteryEvents::kIid, firstSink, true, cookie));
    ASSERT_TRUE(AfxConnectionAdvise(U(second->Battery()), LmfBatteryEvents::kIid, secondSink, true,
                                    cookie));
    ASSERT_TRUE(AfxConnectionAdvise(U(second->SupplyKind()), LmfPowerSupplyKindEvents::kIid,
                                    secondSink, true, cookie));

    // The index counts from zero: 1 addresses the second supply.
    sim->SetBattery(80.0, 1);
    sim->SetSupplyKind(LmfSupplyKindValue::Battery, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(firstSink->events.isEmpty());
    // Battery first, then kind, in the order they were scripted, although they come from two
    // different objects.
    ASSERT_EQ(secondSink->events.size(), 2);
    EXPECT_DOUBLE_EQ(secondSink->events[0].Arg<double>(1), 80.0);
    EXPECT_EQ(secondSink->events[1].Arg<qint32>(1), LmfSupplyKindValue::Battery);
    EXPECT_DOUBLE_EQ(second->Level(), 80.0);
    EXPECT_EQ(second->State(), LmfSupplyKindValue::Battery);
    // The first supply keeps its full battery and mains power, so the two states are stored apart.
    EXPECT_DOUBLE_EQ(first->Level(), 100.0);
    EXPECT_EQ(first->State(), LmfSupplyKindValue::Mains);
}

TEST_F(SimEnvironmentTest, ScriptedLimitsBoundEveryRangedSetting) {
    const auto sim = SimTracker::Find("ats800simulator");
    const auto tracker = ConnectInDriverUnits("ats800simulator");
    const auto search = tracker->TargetSearch();
    const auto profiles = tracker->Measurement()->Profiles();
    LmfPtr<LmfContinuousTimeProfile> timed;
    LmfPtr<LmfAreaScanProfile> area;
    for (int i = 0; i < profiles->Count(); ++i) {
        // Query gives null for a profile of another kind, so the loop keeps the first match of
        // each type wherever it stands in the list.
        if (!timed)
            timed = profiles->Item(i).Query<LmfContinuousTimeProfile>();
        if (!area)
            area = profiles->Item(i).Query<LmfAreaScanProfile>();
    }
    ASSERT_TRUE(timed && area);
    // The two region settings in the table belong to a region, so one has to be added before they
    // can be fetched.
    const auto region = area->Regions()->Add();
    struct Case {
        const char* setting;
        LmfPtr<LmfRangedDouble> value;
    };
    // The setting objects are fetched before any limits are scripted, so the loop also shows that
    // limits set later reach objects already handed out.
    const Case cases[] = {
        {"SeedDistance", search->SeedDistance()},
        {"SearchRadius", search->Radius()},
        {"SearchTimeout", search->Timeout()},
        {"TemporalPeriod", timed->TemporalPeriod()},
        {"RegionPointSpacing", region->PointSpacing()},
        {"GrowShrinkWidth", region->GrowShrinkWidth()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        sim->SetLimits(QString::fromLatin1(c.setting), 0.25, 0.5);
        EXPECT_DOUBLE_EQ(c.value->MinValue(), 0.25);
        EXPECT_DOUBLE_EQ(c.value->MaxValue(), 0.5);
        // Both ends of the range are allowed, while 0.2 and 0.6 just outside it are refused. The
        // last good value, 0.5, must survive the two refusals.
        c.value->SetValue(0.25);
        c.value->SetValue(0.5);
        EXPECT_THROW(c.value->SetValue(0.2), LmfComError);
        EXPECT_THROW(c.value->SetValue(0.6), LmfComError);
        EXPECT_DOUBLE_EQ(c.value->Value(), 0.5);
    }
}

TEST_F(SimEnvironmentTest, FinderHandsOutItsTrackersAsACollection) {
    // Registered in descending order of address on purpose: the collection below gives .20 first,
    // so its order is not that of registration.
    Register("192.168.0.21", SimModel::AtsL)->SetIdentity("Cell", "ATS800-21", "ATS800");
    Register("192.168.0.20", SimModel::Ats600);
    const auto finder = CreateTrackerFinder();
    const auto found = finder->Trackers();
    ASSERT_EQ(found->Count(), 2);
    EXPECT_EQ(found->Item(0)->Address(), QStringLiteral("192.168.0.20"));
    EXPECT_EQ(found->Item(1)->SerialNumber(), QStringLiteral("ATS800-21"));
    // With two trackers the valid indexes are 0 and 1; the count itself is already past the end.
    EXPECT_THROW(found->Item(2), LmfComError);
}

TEST_F(SimEnvironmentTest, CompensationsGiveAStableIdentifier) {
    const auto sim = SimTracker::Find("at500simulator");
    sim->SetCompensations({{"Factory", 45000.5}, {"Shop floor", 45352.25}});
    const auto compensations = ConnectInDriverUnits("at500simulator")->Compensations();
    const QString first = compensations->Item(0)->Guid();
    // The length of an identifier in braces: 32 hexadecimal digits, 4 hyphens and 2 braces.
    EXPECT_EQ(first.size(), 38);
    // Asking again for the same compensation must give the same text, and the other compensation a
    // different one.
    EXPECT_EQ(first, compensations->Item(0)->Guid());
    EXPECT_NE(first, compensations->Item(1)->Guid());
}

// A sink that keeps the sender of what it received keeps that object, and the
// object keeps the sink: letting the tracker go ends the connection.
TEST_F(SimEnvironmentTest, LettingATrackerGoReleasesTheSinksItHeld) {
    // Weak pointers declared outside the block, so they can watch both objects after the block's
    // own pointers are gone without keeping either alive.
    std::weak_ptr<test::RecordingSink> watched;
    std::weak_ptr<LmfUnknown> trackerObject;
    {
        const auto sim = Register("10.1.1.1", SimModel::AT500);
        const auto tracker = ConnectInDriverUnits("10.1.1.1");
        trackerObject = tracker.shared();
        const auto sink = Listen(U(tracker), LmfTrackerEvents::kAt500Iid);
        watched = sink;
        sim->RaiseError(11062);
        // Delivery is what closes the circle: the sink now stores an event that holds its sender,
        // and the sender holds the sink.
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(sink->events.size(), 1);
    }
    // The block's pointers have gone and the sink is still alive, which shows that the circle
    // exists. Without this check the ones after the reset would prove nothing.
    EXPECT_FALSE(watched.expired());
    // Ending the tracker's connections drops its hold on the sink; the sink then goes with its
    // recorded events, and with them the last hold on the tracker object.
    SimTracker::ResetAll();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(trackerObject.expired());
}
