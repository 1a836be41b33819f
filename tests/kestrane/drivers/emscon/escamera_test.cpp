// The camera's parameters and its view, for every emScon driver, on the
// fake server.
#include "esdriverfixture.h"
#include "essentcommands.h"

using namespace EsCodec;
using Reply = FakeEmsconServer::Reply;

template <typename Driver> using EsCameraTest = EsDriverTest<Driver>;
TYPED_TEST_SUITE(EsCameraTest, EsDrivers);

TYPED_TEST(EsCameraTest, EachCameraValueGoesBackToItsPlaceOnTheWire) {
    ASSERT_TRUE(this->Start());
    this->server.Script(cmdGetCameraParameters,
                        Reply{true, 0, EsWire().Int(11).Int(22).Int(33).Data(), {}});
    this->server.Script(cmdSetCameraParameters, Reply{});
    int first = 0, second = 0, third = 0;
    ASSERT_TRUE(this->driver->QueryControllerState(first, second, third));
    EXPECT_EQ(QList<int>({first, second, third}), QList<int>({22, 11, 33}));
    this->server.received.clear();
    ASSERT_TRUE(this->driver->SendControllerSetting(first, second, third));
    ASSERT_EQ(this->server.received.size(), 1);
    const QByteArray& sent = this->server.received[0].bytes;
    EXPECT_EQ(this->server.received[0].commandId, cmdSetCameraParameters);
    EXPECT_EQ(QList<int>({EsIntAt(sent, 12), EsIntAt(sent, 16), EsIntAt(sent, 20)}),
              QList<int>({11, 22, 33}));
}

TYPED_TEST(EsCameraTest, UnansweredCommandsLeaveTheValues) {
    ASSERT_TRUE(this->Start());
    this->server.Script(cmdGetCameraParameters, Reply{false, 0, {}, {}});
    this->server.Script(cmdSetCameraParameters, Reply{false, 0, {}, {}});
    this->server.Script(cmdOpenCameraView, Reply{false, 0, {}, {}});
    int first = 1, second = 2, third = 3;
    EXPECT_FALSE(this->driver->QueryControllerState(first, second, third));
    EXPECT_EQ(QList<int>({first, second, third}), QList<int>({1, 2, 3}));
    EXPECT_FALSE(this->driver->SendControllerSetting(first, second, third));
    EXPECT_FALSE(this->driver->QueryControllerFlag());
}

TYPED_TEST(EsCameraTest, TheViewOpensOnTheAnswerEvenAfterAnAbort) {
    ASSERT_TRUE(this->Start());
    this->server.Script(cmdOpenCameraView, Reply{});
    this->driver->abortFlag = true;
    this->server.received.clear();
    EXPECT_TRUE(this->driver->QueryControllerFlag());
    EXPECT_EQ(this->SentFrom(), QStringList{"9"});
}
