// The total station's prism library, the active prism, the tilt compensator
// and the atmospheric correction, against a fake station over TCP and a
// pseudo-terminal.
#include "framework/ui/dialogscript.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/dexternalweathersource.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/devices/auxdataweatherstation.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationwindowsmessenger.h"
#include "support/kestrane/unitsguard.h"
#include "tslinkfixture.h"

using Station = FakeGeoComStation;

// Each test calls Start() before it touches the driver, then scripts the fake station's answers by
// request number. Tests that compare the requests sent clear the list first, so that the traffic
// of the start does not count.
class TotalStationReflectorTest : public TotalStationLinkTest {
protected:
    const Reflector* Find(const QString& name) const {
        const ReflectorWrapper& library = *driver->reflectors;
        for (int i = 0; i < library.GetCount(); ++i) {
            if (library.GetAt(i)->name == name)
                return library.GetAt(i);
        }
        return nullptr;
    }
    int Count(int rpc) const { return station->RequestCount(rpc); }
};

TEST_P(TotalStationReflectorTest, TheLibraryFollowsTheStationsPrisms) {
    Start();
    // Without a reflectorless class no Reflectorless entry is expected, so the counts below cover
    // prisms alone. The second half of the test turns it on in two ways.
    driver->reflectorlessClass = 0;
    QList<Station::Answer> builtIn;
    // Types 0 to 6 are answered in turn, type 3 for instance with the fields "Prism 3",0.003,1.
    // Type 2 alone has 2 as its last field, and that difference shows up in reflectorType below.
    // The error that follows as the eighth answer leaves seven built-ins.
    for (int type = 0; type <= 6; ++type)
        builtIn.append(Station::Reply(0, "\"Prism " + QByteArray::number(type) + "\",0.00" +
                                             QByteArray::number(type) + "," +
                                             (type == 2 ? "2" : "1")));
    builtIn.append(Station::Reply(1));
    station->Script(17023, builtIn);
    station->Script(17043, {Station::Reply(0, "2")});
    station->Script(
        17044, {Station::Reply(0, "\"Prism 3\",0.01,1"), Station::Reply(0, "\"My CCR\",0.02,3")});
    station->ClearRequests();

    ASSERT_TRUE(driver->ReloadMfcrReflectorsAndProbes(true));
    // The driver's three prisms, unknown to the station, are defined on it.
    EXPECT_EQ(Count(17032), 3);
    for (const QByteArray& request : station->Requests()) {
        if (Station::RpcOf(request) == 17032) {
            EXPECT_TRUE(request.endsWith(",1,\"Ruvav Geosystems\"\r\n")) << request.constData();
        }
    }
    // The last field of a definition sets the kind: 1 becomes 0, 2 becomes 14 and 3 becomes 10. A
    // built-in keeps its type number as mfcrId, while user prisms and the driver's own get 9. The
    // length in the second field is not the radius, which stays 0 for the station's prisms.
    const struct {
        const char* name;
        double radius;
        int prismType;
        int kind;
    } expected[] = {
        {"Ruvav TBR 0.5", 0.00635, 9, 0}, {"Ruvav RRR 1.5", 0.01905, 9, 0},
        {"Ruvav BRR 1.5", 0.01905, 9, 0}, {"Prism 0", 0.0, 0, 0},
        {"Prism 2", 0.0, 2, 14},          {"Prism 6", 0.0, 6, 0},
        {"My CCR", 0.0, 9, 10},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const Reflector* found = Find(QString::fromLatin1(e.name));
        ASSERT_NE(found, nullptr);
        EXPECT_DOUBLE_EQ(found->radius, e.radius);
        EXPECT_EQ(found->mfcrId, e.prismType);
        EXPECT_EQ(found->reflectorType, e.kind);
        EXPECT_TRUE(found->IsMfcrDef());
    }
    // Seven built-ins, the duplicate user prism once, no reflectorless.
    EXPECT_EQ(driver->reflectors->GetNumberOfMfcrDefs(), 3 + 7 + 1);
    EXPECT_EQ(Find(QStringLiteral("Reflectorless")), nullptr);
    EXPECT_EQ(Count(17022), 0);
    // The start's reload, then this one.
    EXPECT_EQ(callback.Count(QStringLiteral("OnMfcrRetrosReloaded")), 2);
    EXPECT_FALSE(driver->SetInstForSVIMeas());

    // The extended-range bit or a reflectorless class each give the
    // reflectorless target, its constant read on it and the target set back.
    station->Script(2023, {Station::Reply(0, "0.0344")});
    // Saved so that each round starts from the original bits. The second round adds 0, which drops
    // the 0x400 of the first, so there the class alone has to bring the entry in.
    const int bits = driver->deviceTypeBits;
    const struct {
        const char* name;
        int extendedRange;
        int reflectorlessClass;
    } ways[] = {{"extended range", 0x400, 0}, {"reflectorless class", 0, 2}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        driver->deviceTypeBits = bits | way.extendedRange;
        driver->reflectorlessClass = way.reflectorlessClass;
        station->ClearRequests();
        ASSERT_TRUE(driver->ReloadMfcrReflectorsAndProbes(false));
        // The six requests before these are left out of the comparison. The order matters: the
        // constant is read while target type 1 is set, and type 0 has to come back before prisms
        // are measured again.
        EXPECT_EQ(station->Requests().mid(6, 4), Lines({"%R1Q,17022:\r\n", "%R1Q,17021:1\r\n",
                                                        "%R1Q,2023:\r\n", "%R1Q,17021:0\r\n"}));
        const Reflector* reflectorless = Find(QStringLiteral("Reflectorless"));
        ASSERT_NE(reflectorless, nullptr);
        EXPECT_DOUBLE_EQ(reflectorless->distanceOffset, 0.0344);
        EXPECT_DOUBLE_EQ(reflectorless->radius, 0.0);
        EXPECT_EQ(reflectorless->mfcrId, 4);
        EXPECT_EQ(reflectorless->reflectorType, 10);
    }
}

TEST_P(TotalStationReflectorTest, TheActiveReflectorIsSelectedOnTheStation) {
    Start();
    driver->reflectorKind = 1;
    // A tape with isMfcr false is unknown to the station, so it is defined there by 17032 before
    // 17030 can select it. Type 14 goes out as 2, the reverse of the mapping on reload, and the
    // offset with six decimals, 0.001 as 0.001000. The station sees the name "Tape Def", but the
    // driver keeps "My Tape".
    Reflector tape;
    tape.name = QStringLiteral("My Tape");
    tape.isMfcr = false;
    tape.reflectorType = 14;
    tape.distanceOffset = 0.001;
    station->ClearRequests();
    EXPECT_TRUE(driver->SetActiveReflector(tape));
    EXPECT_EQ(station->Requests().mid(0, 4),
              Lines({"%R1Q,2008:3,1\r\n", "%R1Q,17021:0\r\n",
                     "%R1Q,17032:\"Tape Def\",0.001000,2,\"Vexlar\"\r\n",
                     "%R1Q,17030:9,\"Tape Def\"\r\n"}));
    EXPECT_EQ(driver->reflectorKind, 2);
    EXPECT_EQ(driver->activePrismName, QStringLiteral("My Tape"));
    EXPECT_EQ(driver->measuringState, RuvavTotalStationLowLevel::stateIdle);

    // The station already has this one, so no 17032 is sent; it is selected by its mfcrId, 3. The
    // name goes out without the " (1)" at its end, while the driver keeps it in full, as the check
    // after the refusal shows.
    Reflector mini;
    mini.name = QStringLiteral("Mini (1)");
    mini.isMfcr = true;
    mini.mfcrId = 3;
    mini.reflectorType = 0;
    station->ClearRequests();
    EXPECT_TRUE(driver->SetActiveReflector(mini));
    EXPECT_EQ(station->Requests().mid(0, 3),
              Lines({"%R1Q,2008:3,1\r\n", "%R1Q,17030:3,\"Mini\"\r\n", "%R1Q,17022:\r\n"}));
    EXPECT_EQ(driver->reflectorKind, 1);

    // The active one sends nothing; a refused selection changes nothing.
    station->ClearRequests();
    EXPECT_TRUE(driver->SetActiveReflector(mini));
    EXPECT_TRUE(station->Requests().isEmpty());
    // The name may change only once the station has accepted the selection; set earlier, it would
    // name the tape here while the station still used Mini.
    station->Script(17030, {Station::Reply(1)});
    EXPECT_FALSE(driver->SetActiveReflector(tape));
    EXPECT_EQ(driver->activePrismName, QStringLiteral("Mini (1)"));
}

TEST_P(TotalStationReflectorTest, ThePollMakesTheStationsPrismActive) {
    Start();
    station->Script(17022, {Station::Reply(0, "0")});
    station->Script(17031, {Station::Reply(0, "1,\"Ruvav RRR 1.5\"")});
    station->ClearRequests();
    // The timer's handler is called directly, so the test needs no waiting. Drain() then lets the
    // posted window message run, and without it the second callback counted below would be
    // missing.
    driver->Messenger()->OnTimer(RuvavTotalStationLowLevel::kPrismTimer);
    Drain();
    EXPECT_EQ(driver->reflectors->GetActiveReflectorName(), QStringLiteral("Ruvav RRR 1.5"));
    // Once directly, once by the window's message.
    EXPECT_EQ(callback.Count(QStringLiteral("SetActiveTargetToMatchActiveReflector")), 2);
    EXPECT_EQ(station->Requests().mid(0, 2), Lines({"%R1Q,17022:\r\n", "%R1Q,17031:\r\n"}));
    EXPECT_EQ(station->RequestCount(17018), 1);
    // The reflectorless target needs no name.
    station->Script(17022, {Station::Reply(0, "1")});
    // The reload comes first because it adds the Reflectorless entry the poll has to activate. Its
    // requests are cleared, so the count of 17031 covers the poll alone.
    driver->reflectorlessClass = 2;
    driver->ReloadMfcrReflectorsAndProbes(false);
    station->ClearRequests();
    EXPECT_TRUE(driver->PollActiveReflector());
    EXPECT_EQ(driver->reflectors->GetActiveReflectorName(), QStringLiteral("Reflectorless"));
    EXPECT_EQ(Count(17031), 0);
}

TEST_P(TotalStationReflectorTest, TheTiltCompensatorIsSwitchedAndRead) {
    Start();
    station->Script(2006, {Station::Reply(0)});
    EXPECT_TRUE(driver->SetLevelCompOn(false, false, true));
    EXPECT_FALSE(driver->levelCompOn);
    // The station refuses the switch with code 1, and the call still returns true. The flag
    // levelCompOn, left false, is what tells that nothing was switched.
    station->Script(2006, {Station::Reply(1)});
    EXPECT_TRUE(driver->SetLevelCompOn(true, false, true));
    EXPECT_FALSE(driver->levelCompOn);

    // Off, a level measurement says so for 3.5 s and fails.
    station->Script(2007, {Station::Reply(0, "0")});
    Transform frame;
    QString name;
    QStringList report;
    const quint32 before = clock.Peek();
    EXPECT_FALSE(driver->MeasureLevel(frame, name, report));
    EXPECT_GE(clock.Peek() - before, 3500u);
    EXPECT_EQ(callback.CallsOf(QStringLiteral("SetStatusText")).last().args.value(0),
              QStringLiteral("Level Compensator is OFF, it must be turned ON."));
    station->Script(2007, {Station::Reply(0, "1")});
    EXPECT_TRUE(driver->MeasureLevel(frame, name, report));
    EXPECT_EQ(name, QStringLiteral("Ruvav 123456 Total Station Level Meas"));
}

// ---- Weather ----------------------------------------------------------------------------

TEST_P(TotalStationReflectorTest, ManualWeatherSetsTheCorrectionInHectopascals) {
    UnitsGuard units;
    Start();
    driver->weatherSource = TrackerLowLevel::weatherManual;
    station->Script(2029, {Station::Reply(0, "0.658,1013.25,20,15")});
    station->ClearRequests();
    QStringList lines;
    EXPECT_TRUE(driver->SetWeather(20.0, 760.0, 50.0, lines));
    const QList<QByteArray> requests = station->Requests();
    // Two requests: the settings are read first because the wavelength, 0.658 here, has to go back
    // unchanged with the new pressure and temperatures. The pressure handed in as 760 mmHg goes
    // out as 1013.25 hPa, and the humidity of 50 % as a wet bulb temperature.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0], QByteArray("%R1Q,2029:\r\n"));
    const QList<QByteArray> fields = requests[1].mid(requests[1].indexOf(':') + 1).split(',');
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields[0], QByteArray("0.6580000000"));
    EXPECT_NEAR(fields[1].toDouble(), 1013.25, 0.01);
    EXPECT_NEAR(fields[2].toDouble(), 20.0, 1e-6);
    // The wet bulb of 20 degrees at half humidity lies near 13.8 degrees.
    EXPECT_GT(fields[3].toDouble(), 13.0);
    EXPECT_LT(fields[3].toDouble(), 14.5);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Environmental Conditions Set"));
    EXPECT_EQ(lines[1], QStringLiteral("Manually entered conditions:"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Temperature ")));

    // Refused, the correction is a failure with its box and no lines.
    station->Script(2028, {Station::Reply(1)});
    // Emptied first, so that the list being empty afterwards shows the refused call added nothing.
    // The single box also proves that the accepted call before it showed none.
    lines.clear();
    EXPECT_FALSE(driver->SetWeather(20.0, 760.0, 50.0, lines));
    EXPECT_TRUE(lines.isEmpty());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Failed to set atmospheric correction."));
}

TEST_P(TotalStationReflectorTest, TheInstrumentsWeatherFillsTheInternalRecord) {
    Start();
    station->Script(2029, {Station::Reply(0, "0.658,1013.25,20,15")});
    driver->ReadInternalWeather();
    EXPECT_DOUBLE_EQ(driver->edmWavelength, 0.658);
    EXPECT_FLOAT_EQ(driver->internalWeather.GetTemperature(), 20.0f);
    // The record keeps millimetres of mercury, so 1013.25 hPa comes back as 760. Humidity is
    // worked out from the dry bulb, 20, the wet bulb, 15, and the pressure as received, still in
    // hectopascals.
    EXPECT_NEAR(driver->internalWeather.GetPressure(), 760.0, 0.01);
    EXPECT_NEAR(driver->internalWeather.GetHumidity(),
                AuxDataWeatherStation::RelativeHumidityFromWetBulb(20.0, 15.0, 1013.25), 1e-4);
    double temperature = 0.0, pressure = 0.0, humidity = 0.0;
    QString source;
    driver->weatherSource = TrackerLowLevel::weatherInternal;
    EXPECT_TRUE(driver->ReadWeatherSourceStatus(temperature, pressure, humidity, source));
    EXPECT_EQ(source, QStringLiteral("Internal"));
    EXPECT_NEAR(pressure, 760.0, 0.01);
    // A failed read keeps the record.
    station->Script(2029, {Station::Reply(1)});
    driver->ReadInternalWeather();
    EXPECT_NEAR(driver->internalWeather.GetPressure(), 760.0, 0.01);
}

TEST_P(TotalStationReflectorTest, WeatherSourcesOutsideTheKnownOnesChangeNothing) {
    Start();
    RuvavTotalStationWindowsMessenger* window = driver->Messenger();
    window->StopTimers();
    for (int wanted : {-1, 4}) {
        SCOPED_TRACE(wanted);
        // Timers are stopped at the start and the source is set afresh in each round, so a timer
        // started or a source changed by a rejected value would show.
        driver->weatherSource = TrackerLowLevel::weatherExternal;
        station->ClearRequests();
        int source = wanted;
        QString error;
        EXPECT_FALSE(driver->SetWeatherSource(source, error));
        EXPECT_EQ(error, QStringLiteral("Cannot set weather source.  Unsupported type"));
        EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherExternal);
        EXPECT_TRUE(station->Requests().isEmpty());
        EXPECT_TRUE(TimerPeriods(window).isEmpty());
    }

    // The instrument is read at once and then every ten seconds.
    driver->weatherSource = TrackerLowLevel::weatherManual;
    station->ClearRequests();
    int source = TrackerLowLevel::weatherInternal;
    QString error;
    EXPECT_TRUE(driver->SetWeatherSource(source, error));
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,2029:\r\n"}));
    EXPECT_EQ(TimerPeriods(window), QList<int>{10000});
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherInternal);

    // An external station comes from its dialog; cancelled, nothing changes.
    DialogScript external(DExternalWeatherSource::IDD, [](Dialog&) {});
    source = TrackerLowLevel::weatherExternal;
    EXPECT_FALSE(driver->SetWeatherSource(source, error));
    EXPECT_EQ(external.Runs(), 1);
    // The timer of the internal source is stopped by this call even though the dialog is
    // cancelled, while weatherSource goes on naming the internal one.
    EXPECT_TRUE(TimerPeriods(window).isEmpty());
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherInternal);
}

INSTANTIATE_TEST_SUITE_P(Links, TotalStationReflectorTest,
                         ::testing::Values(Station::Link::Tcp, Station::Link::Pty),
                         [](const auto& info) {
                             return info.param == Station::Link::Tcp ? std::string("Tcp")
                                                                     : std::string("Pty");
                         });
