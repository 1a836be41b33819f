#pragma once
// What the application's tests share: a fresh data root per test, the host
// emulator on a free loopback port whose packets arrive as JSON objects, and
// the process-wide state (units, quit message, toolbar mode) put back after
// each test.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "hostsim.h"
#include "kestrane/base/units.h"
#include "support/kestrane/unitsguard.h"
#include "support/pumpuntil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace apptest {

// The data root of one test: made empty, and the one before put back after.
class ScopedDataRoot {
public:
    ScopedDataRoot() : m_before(qgetenv("VEXLAR_DATA")) {
        qputenv("VEXLAR_DATA", m_dir.path().toUtf8());
    }
    ~ScopedDataRoot() { qputenv("VEXLAR_DATA", m_before); }
    ScopedDataRoot(const ScopedDataRoot&) = delete;
    ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;
    QString Path() const { return m_dir.path(); }
    QString Persistence() const { return m_dir.path() + QStringLiteral("/Persistence/"); }

private:
    QByteArray m_before;
    QTemporaryDir m_dir;
};

// The host emulator with a script; what the instrument sends is collected.
class Host {
public:
    explicit Host(int code, const QStringList& script = {},
                  const QString& fullName = QStringLiteral("Test Tracker")) {
        HostSimOptions options;
        options.code = WORD(code);
        options.collection = QStringLiteral("Part A");
        options.fullName = fullName;
        options.text2 = QStringLiteral("Signed on");
        options.json = true;
        options.timeoutSeconds = 20.0;
        sim = std::make_unique<HostSim>(options, [this](const QString& line) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            if (object.value(QStringLiteral("dir")).toString() == QStringLiteral("in"))
                received << object;
        });
        QString error;
        EXPECT_TRUE(sim->Listen(&error)) << error.toStdString();
        if (!script.isEmpty()) {
            EXPECT_TRUE(sim->LoadScript(script, &error)) << error.toStdString();
        }
    }

    QString Link() const { return QStringLiteral("--host=127.0.0.1:%1").arg(sim->Port()); }
    // Lets the session run to its end once the program has gone.
    bool Finished() {
        return PumpUntil([this] { return sim->IsFinished(); });
    }

    // The fields of every packet of the class the instrument sent.
    QList<QJsonObject> Sent(const QString& className) const {
        QList<QJsonObject> found;
        for (const QJsonObject& object : received)
            if (object.value(QStringLiteral("class")).toString() == className)
                found << object.value(QStringLiteral("fields")).toObject();
        return found;
    }
    // The classes in the order sent, heartbeats left out.
    QStringList Classes() const {
        QStringList classes;
        for (const QJsonObject& object : received) {
            const QString name = object.value(QStringLiteral("class")).toString();
            if (name != QStringLiteral("VXIPHeartbeat"))
                classes << name;
        }
        return classes;
    }

    std::unique_ptr<HostSim> sim;
    QList<QJsonObject> received;
    // Attributes requests a test sent only to catch up with the program.
    qsizetype catchUps = 0;
};

// No report the instrument sent the host says it was busy: a request the
// program took waited for the tracker instead of being turned away.
inline void ExpectNoReportSaysBusy(const Host& host) {
    for (const QJsonObject& report : host.Sent(QStringLiteral("VXIPInstReportItem")))
        EXPECT_FALSE(report.value(QStringLiteral("lines"))
                         .toVariant()
                         .toStringList()
                         .join('|')
                         .contains(QStringLiteral("busy")))
            << QJsonDocument(report).toJson().toStdString();
}

// The script that lets the program start, then asks it to close.
inline QStringList CloseOnceReady() {
    return {QStringLiteral("wait ready"), QStringLiteral("wait interface"),
            QStringLiteral("VXIPCloseRequest"), QStringLiteral("expect completion 2"),
            QStringLiteral("close")};
}

class AppTest : public ::testing::Test {
protected:
    ~AppTest() override {
        ResetQuitMessage();
        Units::toolBarModeOn = false;
    }

    UnitsGuard units;
    ScopedDataRoot data;
    MessageBoxScript boxes;
};

} // namespace apptest
