#pragma once
// The default builders against a real tracker service whose driver is a
// small test driver (total station or not, surface scan, reflectors with or
// without a 6D definition), a real fit-profile store, and the expectations
// of default sets written as data: entries with their rows as member and
// value, profiles, fit profiles.
#include "framework/object.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "plimbar/gfitprofilewrapper.h"
#include "recordinglinks.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the test driver answers, and how often it was asked.
struct TestTracker {
    bool totalStation = false;
    bool surfaceScan = false;
    bool sixDReflector = false;
    int totalStationAsked = 0;
};

class DefaultsTestDriver : public TrackerLowLevel {
public:
    DefaultsTestDriver(TrackerLLCallBack* callback, TestTracker& tracker)
        : TrackerLowLevel(callback), m_tracker(tracker) {
        Reflector smr;
        smr.name = QStringLiteral("SMR");
        reflectors->AddReflector(smr);
        if (tracker.sixDReflector) {
            Reflector probe;
            probe.name = QStringLiteral("Probe");
            probe.is6D = true;
            reflectors->AddReflector(probe);
        }
    }
    bool IsTotalStation() override {
        ++m_tracker.totalStationAsked;
        return m_tracker.totalStation;
    }
    bool HasSurfaceScan() override { return m_tracker.surfaceScan; }

private:
    TestTracker& m_tracker;
};

class DefaultsApp : public RecordingApp {
public:
    GFitProfileWrapper* GetFitProfileStore() override { return fitProfiles; }
    GFitProfileWrapper* fitProfiles = nullptr;
};

// A row value of an entity read through the member that carries it; none
// when the class has no such member.
inline std::optional<double> MemberValue(const MEntity& entity, const std::string& member) {
    const auto* acquisition = dynamic_cast<const MAcquisition*>(&entity);
    const auto* operation = dynamic_cast<const MOperation*>(&entity);
    if (member == "measureTime") {
        if (auto* e = dynamic_cast<const MMeasTimeSinglePt*>(&entity))
            return e->measureTime.GetValue();
        if (auto* e = dynamic_cast<const MMeasTimeStablePt*>(&entity))
            return e->measureTime.GetValue();
        if (auto* e = dynamic_cast<const MMeasTimeSteadyPt*>(&entity))
            return e->measureTime.GetValue();
        if (auto* e = dynamic_cast<const MMeasTimeTemporallySpacedSinglePts*>(&entity))
            return e->measureTime.GetValue();
        if (auto* e = dynamic_cast<const MHiddenPt*>(&entity))
            return e->measureTime.GetValue();
        return std::nullopt;
    }
    if (acquisition) {
        if (member == "points")
            return acquisition->points.GetValue();
        if (member == "samplesPerPt")
            return acquisition->samplesPerPt.GetValue();
        if (member == "sampleRate")
            return acquisition->sampleRate.GetValue();
        if (member == "sampleOnController")
            return acquisition->sampleOnController.GetValue();
        if (member == "startTrigger")
            return acquisition->startTrigger.GetValue();
        if (member == "stopTrigger")
            return acquisition->stopTrigger.GetValue();
        if (member == "pauseAtBeamBreak")
            return acquisition->pauseAtBeamBreak.GetValue();
        if (auto* stable = dynamic_cast<const MStablePt*>(&entity)) {
            if (member == "stableSpace")
                return stable->stableSpace.GetValue();
            if (member == "stableTime")
                return stable->stableTime.GetValue();
        }
        if (auto* spatial = dynamic_cast<const MSpatialScan*>(&entity))
            if (member == "increment")
                return spatial->increment.GetValue();
    }
    if (operation) {
        if (member == "makeGeometry")
            return operation->makeGeometry.GetValue();
        if (member == "bufferSize")
            return operation->bufferSize.GetValue();
    }
    return std::nullopt;
}

struct MemberIs {
    std::string member;
    double value;
};

// An entry appended to a list: class, name (null: the class's default
// name), the rows the set writes. Operations may name their fit profile
// (its name and offset mode) and a projection plane fitted to points, to a
// count or keeping the plane's own.
struct ExpectedEntry {
    const char* className;
    const char* name = nullptr;
    std::vector<MemberIs> rows = {};
    const char* fitProfile = nullptr;
    int offsetMode = -1;
    int planePoints = 0;
    bool planeKeepsCount = false;
};

struct ExpectedProfile {
    const char* name;
    const char* acquisitionClass;
    const char* acquisitionName; // null: the class's default name
    const char* operationClass;
    const char* operationName; // null: the class's default name
    int image = 0;
    int iterations = 1;
    bool visible = true;
};

struct ExpectedFitProfile {
    const char* name;
    int kind;
    int offsetMode;
};

struct ExpectedSet {
    std::vector<ExpectedEntry> acquisitions = {};
    std::vector<ExpectedEntry> operations = {};
    std::vector<ExpectedFitProfile> fitProfiles = {};
    std::vector<ExpectedProfile> profiles = {};
};

inline QString DefaultNameOf(const char* className) {
    const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(QString::fromLatin1(className));
    if (!runtimeClass)
        return QStringLiteral("<no class %1>").arg(QLatin1String(className));
    const std::unique_ptr<CObject> made(runtimeClass->CreateObject());
    const auto* entity = dynamic_cast<const MEntity*>(made.get());
    return entity ? entity->name : QString();
}

inline QString NameOrDefault(const char* name, const char* className) {
    return name ? QString::fromUtf8(name) : DefaultNameOf(className);
}

inline void ExpectEntry(const MEntity& entity, const ExpectedEntry& expected) {
    SCOPED_TRACE(testing::Message() << "entry " << entity.name.toStdString());
    EXPECT_EQ(entity.GetRuntimeClass()->ClassName(), QLatin1String(expected.className));
    EXPECT_EQ(entity.name, NameOrDefault(expected.name, expected.className));
    for (const MemberIs& row : expected.rows) {
        const std::optional<double> value = MemberValue(entity, row.member);
        ASSERT_TRUE(value.has_value()) << row.member;
        EXPECT_DOUBLE_EQ(*value, row.value) << row.member;
    }
    if (const auto* operation = dynamic_cast<const MOperation*>(&entity)) {
        auto& op = const_cast<MOperation&>(*operation);
        if (expected.fitProfile) {
            EXPECT_EQ(op.Getfp().GetName(), QString::fromUtf8(expected.fitProfile));
            EXPECT_EQ(op.Getfp().GetOffsetMode(), expected.offsetMode);
        }
        const bool fitted = expected.planePoints > 0 || expected.planeKeepsCount;
        EXPECT_EQ(op.projectionPlane.fitToPoints, fitted);
        if (fitted) {
            const std::unique_ptr<MOperation> fresh(op.MakeNew());
            EXPECT_EQ(op.projectionPlane.pointsNeeded, expected.planeKeepsCount
                                                           ? fresh->projectionPlane.pointsNeeded
                                                           : expected.planePoints);
            EXPECT_EQ(op.projectionPlane.GetHostPlaneName(), QStringLiteral("Fit to Pts."));
        }
    }
}

// The entries from the place on are the expected ones; the list ends with
// them unless more may follow.
template <class T>
void ExpectEntries(const UlvoObArray<T>& list, int from, const std::vector<ExpectedEntry>& expected,
                   const char* what, bool moreFollow = false) {
    SCOPED_TRACE(what);
    if (moreFollow)
        ASSERT_GE(list.GetSize() - from, int(expected.size()));
    else
        ASSERT_EQ(list.GetSize() - from, int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        ExpectEntry(*list.GetAt(from + int(i)), expected[i]);
}

// The store's counts before a build, to compare what the build appended.
struct StoreMark {
    int acquisitions;
    int operations;
    int profiles;
    int fitProfiles;
    QStringList targets;
};

inline StoreMark Mark(const MeasProfileWrapper& store, const GFitProfileWrapper& fitProfiles) {
    QStringList targets;
    for (int i = 0; i < store.targets.GetSize(); ++i)
        targets.append(store.targets[i]->name);
    return {store.acquisitions.GetSize(), store.operations.GetSize(), store.profiles.GetSize(),
            fitProfiles.GetSize(), targets};
}

inline void ExpectProfile(const MProfile& profile, const ExpectedProfile& expected) {
    SCOPED_TRACE(testing::Message() << "profile " << expected.name);
    EXPECT_EQ(profile.name, QString::fromUtf8(expected.name));
    ASSERT_EQ(profile.GetPartCount(), 3);
    EXPECT_EQ(profile.GetTarg()->name, QStringLiteral("Active"));
    EXPECT_TRUE(profile.activeTarget);
    EXPECT_EQ(profile.GetAc()->GetRuntimeClass()->ClassName(),
              QLatin1String(expected.acquisitionClass));
    EXPECT_EQ(profile.GetAc()->name,
              NameOrDefault(expected.acquisitionName, expected.acquisitionClass));
    EXPECT_EQ(profile.GetOp()->GetRuntimeClass()->ClassName(),
              QLatin1String(expected.operationClass));
    EXPECT_EQ(profile.GetOp()->name,
              NameOrDefault(expected.operationName, expected.operationClass));
    EXPECT_EQ(profile.GetImageIndex(), expected.image);
    EXPECT_EQ(profile.GetIterations(), expected.iterations);
    EXPECT_EQ(profile.show, expected.visible);
}

// Everything the build appended is the expected set, every profile measures
// with the default "Active" target, and the target list is unchanged.
inline void ExpectSetBuilt(const MeasProfileWrapper& store, const GFitProfileWrapper& fitProfiles,
                           const StoreMark& before, const ExpectedSet& expected) {
    ExpectEntries(store.acquisitions, before.acquisitions, expected.acquisitions, "acquisitions");
    ExpectEntries(store.operations, before.operations, expected.operations, "operations");
    {
        SCOPED_TRACE("fit profiles");
        ASSERT_EQ(fitProfiles.GetSize() - before.fitProfiles, int(expected.fitProfiles.size()));
        for (size_t i = 0; i < expected.fitProfiles.size(); ++i) {
            const GFitProfile* fit = fitProfiles.GetAt(before.fitProfiles + int(i));
            EXPECT_EQ(fit->GetName(), QString::fromUtf8(expected.fitProfiles[i].name));
            EXPECT_EQ(fit->GetProfileType(), expected.fitProfiles[i].kind);
            EXPECT_EQ(fit->GetOffsetMode(), expected.fitProfiles[i].offsetMode);
        }
    }
    {
        SCOPED_TRACE("profiles");
        ASSERT_EQ(store.profiles.GetSize() - before.profiles, int(expected.profiles.size()));
        for (size_t i = 0; i < expected.profiles.size(); ++i)
            ExpectProfile(*store.profiles[before.profiles + int(i)], expected.profiles[i]);
    }
    EXPECT_EQ(Mark(store, fitProfiles).targets, before.targets);
}

// A tracker service of the type whose driver is the test driver, the
// application link with a real fit-profile store, and one store.
class DefaultsTest : public ::testing::Test {
protected:
    DefaultsTest() {
        app.box = &box;
        app.store = &store;
        app.dialog = &dialog;
        app.instrument = &instrument;
        app.fitProfiles = &fitProfiles;
        MTarget target;
        target.name = QStringLiteral("SMR");
        target.active = true;
        store.AddTarget(target);
    }

    // Type 8 and 13 are refused with a message (the type stays); every
    // type then gets the test driver.
    void UseTracker(int type) {
        box.SetTrackerType(type);
        TrackerWrapper* wrapper = box.GetTrackerWrapper();
        TestTracker* answers = &tracker;
        ASSERT_TRUE(wrapper->ReplaceDriver(
            [answers](TrackerLLCallBack* callback) {
                return new DefaultsTestDriver(callback, *answers);
            },
            wrapper->GetTrackerType()));
        ASSERT_EQ(box.GetTrackerType(), type);
        tracker.totalStationAsked = 0;
    }

    MessageBoxScript boxes;
    DefaultsApp app;
    RecordingDlg dialog;
    RecordingInstrument instrument;
    GFitProfileWrapper fitProfiles;
    TestTracker tracker;
    TkrUserBox box;
    MeasProfileWrapper store;
};
