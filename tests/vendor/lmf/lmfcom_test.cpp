/*
 * Checks the interface pointers and result codes that the rest of the layer builds on. Small
 * classes stand for objects with one interface, with two, and with a query that fails outright;
 * the tests move between them with Query and look at the pointer or error that comes back. The
 * remaining tests cover the conversion of error numbers and booleans, and the layer's version
 * text.
 */
#include "vendor/lmf/lmfcom.h"

#include <gtest/gtest.h>

using namespace lmf;

namespace {

class Shape : public virtual LmfUnknown {
public:
    // The name an error carries when a call is made through a null pointer of this type; the first
    // test reads it back.
    static constexpr const char* kName = "Shape";
    inline static const IID kIid{"{A0000000-0000-0000-0000-000000000001}"};
    virtual int Corners() const = 0;
};

class Round : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "Round";
    inline static const IID kIid{"{A0000000-0000-0000-0000-000000000002}"};
    virtual double Radius() const = 0;
};

class Painted : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "Painted";
    inline static const IID kIid{"{A0000000-0000-0000-0000-000000000003}"};
};

class Square : public Shape {
public:
    int Corners() const override { return 4; }
    // Makes a query for Painted fail with an error of its own, as distinct from the plain absence
    // of an interface, which gives null.
    void CheckQuery(const IID& iid) const override {
        if (iid == Painted::kIid)
            throw LmfComError(E_UNEXPECTED, QStringLiteral("Square"));
    }
};

// Both interfaces derive virtually from LmfUnknown, so a Disc has a single LmfUnknown part however
// it is reached.
class Disc : public Shape, public Round {
public:
    int Corners() const override { return 0; }
    double Radius() const override { return 2.5; }
};

} // namespace

TEST(LmfComTest, CallThroughNullReferenceThrowsEPointer) {
    LmfPtr<Shape> none;
    try {
        none->Corners();
        FAIL() << "no exception";
    } catch (const LmfComError& e) {
        // The code is negative as a signed number, hence the cast before comparing it with the
        // usual hexadecimal form.
        EXPECT_EQ(quint32(e.Error()), 0x80004003u);
        EXPECT_EQ(e.Interface(), QStringLiteral("Shape"));
    }
    // Querying a null pointer throws, whereas querying a live object for an interface it lacks
    // gives null.
    EXPECT_THROW((void)none.Query<Round>(), LmfComError);
}

TEST(LmfComTest, QueryGivesNullForAnotherKindAndThrowsOtherRefusals) {
    LmfPtr<Shape> square(std::make_shared<Square>());
    LmfPtr<Shape> disc(std::make_shared<Disc>());
    EXPECT_FALSE(square.Query<Round>());
    ASSERT_TRUE(disc.Query<Round>());
    EXPECT_DOUBLE_EQ(disc.Query<Round>()->Radius(), 2.5);
    try {
        (void)square.Query<Painted>();
        FAIL() << "no exception";
    } catch (const LmfComError& e) {
        EXPECT_EQ(e.Error(), E_UNEXPECTED);
    }
    // Equality means the same object, even through pointers to different interfaces.
    EXPECT_TRUE(disc.Query<Round>() == disc);
    EXPECT_FALSE(square == disc);
}

TEST(LmfComTest, LmfNumbersBecomeNegativeResultCodes) {
    const auto error = LmfComError::FromLmfNumber(200018, QStringLiteral("LmfMeasurement"),
                                                  QStringLiteral("Laser warming up"));
    EXPECT_EQ(error.Error(), -200018);
    EXPECT_EQ(error.Interface(), QStringLiteral("LmfMeasurement"));
    EXPECT_EQ(error.Description(), QStringLiteral("Laser warming up"));
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains("Laser warming up"));
}

TEST(LmfComTest, BooleansAreMinusOneAndZero) {
    EXPECT_EQ(ToVariantBool(true), -1);
    EXPECT_EQ(ToVariantBool(false), 0);
    EXPECT_TRUE(IsVariantTrue(-1));
    // True is exactly -1 here; a C-style 1 does not count.
    EXPECT_FALSE(IsVariantTrue(1));
}

TEST(LmfComTest, LayerVersionIsSettable) {
    const QString before = LayerVersion();
    SetLayerVersion(QStringLiteral("1.2.9.0"));
    EXPECT_EQ(LayerVersion(), QStringLiteral("1.2.9.0"));
    // The version outlives the test, so the earlier value is put back for whatever runs next.
    SetLayerVersion(before);
}
