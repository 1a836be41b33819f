/*
 * Tests how tracker start parameters are edited through their dialogs. Each test registers a
 * DialogScript for a dialog id and then calls EditWithDialog, which is modal: the script plays the
 * operator and must end the dialog itself. OK copies the choices into the parameter object and
 * returns true, while cancel returns false and leaves the address as it was. The fixture replaces
 * the port list and the ping through static hooks, so results do not depend on the computer's
 * devices or network unless a test takes a hook out.
 */
#include "framework/archive.h"
#include "framework/serialports.h"
#include "framework/settings.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/dialogs/dsetipandportstartparameters.h"
#include "kestrane/dialogs/dsetipstartparameters.h"
#include "kestrane/dialogs/dsetsnoripstartparameters.h"
#include "kestrane/dialogs/startparamsservices.h"
#include "support/pseudoterminal.h"
#include "support/recordbytes.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StartParamsDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The devices cover numbered and unnumbered ports: ttyS0 becomes 1, ttyS6 becomes 7,
        // ttyUSB9 becomes 109, and ttyAMA0 has no number.
        StartParamsServices::SetPortLister([] {
            return QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS6"),
                               QStringLiteral("/dev/ttyAMA0"), QStringLiteral("/dev/ttyUSB9")};
        });
        // Records the address instead of sending anything and reports every ping as answered.
        StartParamsServices::SetPingRunner([this](const QString& address) {
            pinged << address;
            return true;
        });
    }
    void TearDown() override {
        // The hooks are static and the ping one captures this fixture, so both are taken out
        // before the fixture is destroyed.
        StartParamsServices::SetPortLister({});
        StartParamsServices::SetPingRunner({});
        // Port mappings and the discovery program live in the settings store and would otherwise
        // carry over into later tests.
        AppSettings::Store().remove(QStringLiteral("serial"));
        AppSettings::WriteProfileString(QStringLiteral("paths"), QStringLiteral("Discover402IPs"),
                                        QString());
    }
    QStringList pinged;
};

TEST_F(StartParamsDialogsTest, EveryDeviceIsListedWithItsNumber) {
    RuvavTotalStationStartParams params;
    params.port = 1;
    // Without TCP the list holds just the four devices; offering it adds a fifth entry.
    params.offerTCPIP = false;
    DialogScript script(DSetIPAndPortStartParameters::IDD, [&](Dialog& d) {
        const int list = DSetIPAndPortStartParameters::IDC_PORT_LIST;
        ASSERT_EQ(d.ComboGetCount(list), 4);
        const QStringList texts = {d.ComboGetLBText(list, 0), d.ComboGetLBText(list, 1),
                                   d.ComboGetLBText(list, 2), d.ComboGetLBText(list, 3)};
        EXPECT_EQ(texts, (QStringList{"1: /dev/ttyS0", "7: /dev/ttyS6", "/dev/ttyAMA0",
                                      "109: /dev/ttyUSB9"}));
        // The item data carries the port number that OK stores, and -1 marks a device that has
        // none.
        EXPECT_EQ(int(d.ComboGetItemData(list, 1)), 7);
        EXPECT_EQ(int(d.ComboGetItemData(list, 2)), -1);
        EXPECT_EQ(int(d.ComboGetItemData(list, 3)), 109);
        // Port 1 in the parameters selects its entry, /dev/ttyS0, when the dialog opens.
        EXPECT_EQ(d.ComboGetCurSel(list), 0);
        d.SelectComboItem(list, 3);
        d.ClickButton(IDOK);
    });
    ASSERT_TRUE(params.EditWithDialog(QString()));
    EXPECT_EQ(params.port, 109);
    // The stored number has to lead back to the device that was picked, because the number is all
    // the parameters keep of it.
    EXPECT_EQ(SerialPorts::DevicePath(params.port), QStringLiteral("/dev/ttyUSB9"));
}

// A pseudo-terminal mapped by the setting is listed among the computer's
// devices, chosen, stored and read back as the same device.
TEST_F(StartParamsDialogsTest, APseudoTerminalChosenThroughTheSettingReadsBack) {
    // Takes out the fixture's fixed list, which would not contain the pseudo-terminal.
    StartParamsServices::SetPortLister({});
    PseudoTerminal pty;
    ASSERT_FALSE(pty.DevicePath().isEmpty());
    // The digits in the key are the port number under which the device is listed and stored.
    AppSettings::WriteProfileString(QStringLiteral("serial"), QStringLiteral("port57"),
                                    pty.DevicePath());
    const QString entry = QStringLiteral("57: ") + pty.DevicePath();
    const int list = DSetIPAndPortStartParameters::IDC_PORT_LIST;

    RuvavTotalStationStartParams params;
    params.offerTCPIP = true;
    {
        // The enclosing block ends this script before another one for the same dialog is set up
        // further down.
        DialogScript script(DSetIPAndPortStartParameters::IDD, [&](Dialog& d) {
            int index = -1;
            // The entry's position depends on the devices of the computer running the test, so it
            // is found by its text.
            for (int i = 0; i < d.ComboGetCount(list); ++i) {
                if (d.ComboGetLBText(list, i) == entry)
                    index = i;
            }
            ASSERT_GE(index, 0);
            d.SelectComboItem(list, index);
            d.ClickButton(IDOK);
        });
        ASSERT_TRUE(params.EditWithDialog(QString()));
    }
    EXPECT_EQ(params.port, 57);

    RuvavTotalStationStartParams read;
    // Loading into a fresh object shows that the number comes from the record and not from the
    // object that was edited.
    LoadRecord(StoreRecord(params), read);
    EXPECT_EQ(read.port, 57);
    EXPECT_EQ(SerialPorts::DevicePath(read.port), pty.DevicePath());

    // Set again by hand, so the test does not depend on whether the record holds it.
    read.offerTCPIP = true;
    DialogScript script(DSetIPAndPortStartParameters::IDD, [&](Dialog& d) {
        // Reopening must select the same device from the number alone.
        EXPECT_EQ(d.ComboGetLBText(list, d.ComboGetCurSel(list)), entry);
        d.ClickButton(IDOK);
    });
    ASSERT_TRUE(read.EditWithDialog(QString()));
    EXPECT_EQ(read.port, 57);
}

TEST_F(StartParamsDialogsTest, TotalStationListsPortsAndTcp) {
    RuvavTotalStationStartParams params;
    params.port = 7;
    params.offerTCPIP = true;
    params.address = IPAddressField(10, 1, 2, 3);
    DialogScript script(DSetIPAndPortStartParameters::IDD, [&](Dialog& d) {
        const int list = DSetIPAndPortStartParameters::IDC_PORT_LIST;
        ASSERT_EQ(d.ComboGetCount(list), 5);
        EXPECT_EQ(d.ComboGetLBText(list, d.ComboGetCurSel(list)), QStringLiteral("7: /dev/ttyS6"));
        EXPECT_EQ(d.ComboGetLBText(list, 4), QStringLiteral("TCP"));
        // The address can be edited only while TCP is selected; with port 7 chosen it stays
        // disabled although the parameters hold one.
        EXPECT_FALSE(d.GetDlgItem(DSetIPAndPortStartParameters::IDC_ADDRESS)->isEnabled());
        d.SelectComboItem(list, 4);
        EXPECT_TRUE(d.GetDlgItem(DSetIPAndPortStartParameters::IDC_ADDRESS)->isEnabled());
        EXPECT_TRUE(d.GetDlgItem(DSetIPAndPortStartParameters::IDC_PING)->isEnabled());
        d.SetDlgItemText(DSetIPAndPortStartParameters::IDC_ADDRESS, QStringLiteral("10.9.8.7"));
        EXPECT_TRUE(d.ClickButton(DSetIPAndPortStartParameters::IDC_PING));
        d.ClickButton(IDOK);
    });
    ASSERT_TRUE(params.EditWithDialog(QString()));
    // Choosing TCP is also stored in the port field, as this value instead of a device's number.
    EXPECT_EQ(params.port, 1212);
    EXPECT_EQ(params.address.GetAsString(), QStringLiteral("10.9.8.7"));
    EXPECT_EQ(pinged, QStringList{QStringLiteral("10.9.8.7")});
}

TEST_F(StartParamsDialogsTest, PortWithoutNumberIsListedButCarriesNone) {
    RuvavTotalStationStartParams params;
    // Starting from a valid number shows that the choice really replaces it with -1 instead of
    // leaving the old port.
    params.port = 109;
    DialogScript script(DSetIPAndPortStartParameters::IDD, [&](Dialog& d) {
        const int list = DSetIPAndPortStartParameters::IDC_PORT_LIST;
        EXPECT_EQ(d.ComboGetLBText(list, d.ComboGetCurSel(list)),
                  QStringLiteral("109: /dev/ttyUSB9"));
        d.SelectComboItem(list, 2); // /dev/ttyAMA0
        d.ClickButton(IDOK);
    });
    ASSERT_TRUE(params.EditWithDialog(QString()));
    EXPECT_EQ(params.port, -1);
}

TEST_F(StartParamsDialogsTest, CancelKeepsValues) {
    IPStartParams params;
    DialogScript script(DSetIPStartParameters::IDD, [&](Dialog& d) {
        d.SetDlgItemText(DSetIPStartParameters::IDC_ADDRESS, QStringLiteral("1.2.3.4"));
        d.ClickButton(IDCANCEL);
    });
    EXPECT_FALSE(params.EditWithDialog(QString()));
    EXPECT_EQ(params.address.GetAsString(), QStringLiteral("192.168.0.1"));
}

TEST_F(StartParamsDialogsTest, DiscoveryRunsTheConfiguredProgramAndReadsItsFile) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("discover.sh"));
    // The script has to write exactly where the dialog will read, so the path comes from the
    // service itself.
    const QString result = StartParamsServices::DiscoveryResultFile();
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The doubled backslash leaves \n for the shell's printf to turn into a line end, and the
    // quotes keep a path with spaces in one piece.
    file.write(QStringLiteral("#!/bin/sh\nprintf '192.168.0.117 AT402\\n' > \"%1\"\n")
                   .arg(result)
                   .toUtf8());
    // The text must be written out and the execute bit set before the dialog can run the script.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AppSettings::WriteProfileString(QStringLiteral("paths"), QStringLiteral("Discover402IPs"),
                                    script);

    Ruvav4xxStartParams params;
    params.offerIPDiscovery = true;
    BeepRecorder beeps;
    DialogScript dlg(DSetIPStartParameters::IDD, [&](Dialog& d) {
        EXPECT_TRUE(d.ClickButton(DSetIPStartParameters::IDC_DISCOVER));
        EXPECT_EQ(d.GetDlgItemText(DSetIPStartParameters::IDC_ADDRESS),
                  QStringLiteral("192.168.0.117"));
        d.ClickButton(IDOK);
    });
    ASSERT_TRUE(params.EditWithDialog(QString()));
    EXPECT_EQ(params.address.GetAsString(), QStringLiteral("192.168.0.117"));
    ASSERT_FALSE(beeps.Calls().isEmpty());
    // The last beep tells the operator the outcome: this kind for success, MB_ICONHAND when the
    // program fails.
    EXPECT_EQ(beeps.Calls().last().kind, MB_ICONASTERISK);
}

TEST_F(StartParamsDialogsTest, StaleResultFileIsNotTrustedWhenTheProgramFails) {
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("fail.sh"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Fails with a non-zero exit code and writes no result file.
    file.write("#!/bin/sh\nexit 3\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AppSettings::WriteProfileString(QStringLiteral("paths"), QStringLiteral("Discover402IPs"),
                                    script);
    QFile stale(StartParamsServices::DiscoveryResultFile());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("10.0.0.99 AT402\n");
    stale.close();

    Ruvav4xxStartParams params;
    params.offerIPDiscovery = true;
    BeepRecorder beeps;
    DialogScript dlg(DSetIPStartParameters::IDD, [&](Dialog& d) {
        d.ClickButton(DSetIPStartParameters::IDC_DISCOVER);
        d.ClickButton(IDOK);
    });
    ASSERT_TRUE(params.EditWithDialog(QString()));
    // Even with OK pressed, the address stays at its starting value.
    EXPECT_EQ(params.address.GetAsString(), QStringLiteral("192.168.0.1"));
    ASSERT_FALSE(beeps.Calls().isEmpty());
    EXPECT_EQ(beeps.Calls().last().kind, MB_ICONHAND);
}

TEST_F(StartParamsDialogsTest, LmfDiscoveryFiltersAndFillsSerialNumber) {
    RuvavLMF1StartParams params;
    // Each entry holds address, model and serial number, separated by spaces.
    params.discoveredTrackers = {QStringLiteral("192.168.0.10 AT960 555"),
                                 QStringLiteral("192.168.0.11 AT930 556"),
                                 QStringLiteral("10.0.0.2 ATS600 777")};
    params.serialNumber = QStringLiteral("1");
    params.useSerialNumber = 1;
    DialogScript dlg(DSetSNorIPStartParameters::IDD, [&](Dialog& d) {
        d.ClickButton(DSetSNorIPStartParameters::IDC_DISCOVER);
        // The filter ATS leaves one tracker of the three, so its address and model are shown and
        // its serial number replaces the 1 set above.
        EXPECT_EQ(d.GetDlgItemText(DSetSNorIPStartParameters::IDC_SERIAL_MODE),
                  QStringLiteral("10.0.0.2 ATS600"));
        EXPECT_EQ(d.GetDlgItemText(DSetSNorIPStartParameters::IDC_SERIAL_NUMBER),
                  QStringLiteral("777"));
        d.ClickButton(IDOK);
    });
    ASSERT_TRUE(params.EditWithDialog(QStringLiteral("ATS")));
    EXPECT_EQ(params.serialNumber, QStringLiteral("777"));
    EXPECT_EQ(params.useSerialNumber, 1);
    EXPECT_EQ(params.address.GetAsString(), QStringLiteral("10.0.0.2"));

    // Registered while the first script still exists; this newer one answers the second dialog, as
    // the cancelled result confirms.
    DialogScript both(DSetSNorIPStartParameters::IDD, [&](Dialog& d) {
        d.ClickButton(DSetSNorIPStartParameters::IDC_DISCOVER);
        // The filter 9x0 accepts AT960 and AT930 but not ATS600, which leaves two trackers to
        // choose from.
        EXPECT_EQ(d.ComboGetCount(DSetSNorIPStartParameters::IDC_TRACKER_LIST), 2);
        d.ClickButton(IDCANCEL);
    });
    EXPECT_FALSE(params.EditWithDialog(QStringLiteral("9x0")));
}

} // namespace
