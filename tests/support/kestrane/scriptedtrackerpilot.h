#pragma once
// A Tracker Pilot for tests: a shell script that stands in for the program,
// as any program keeping its contract may.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A Tracker Pilot that notes its arguments, writes a line and ends with the
// code the test chose.
class ScriptedTrackerPilot {
public:
    ScriptedTrackerPilot() {
        QFile script(Path());
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n"
                     "dir=$(dirname \"$0\")\n"
                     "echo \"$*\" >> \"$dir/calls\"\n"
                     "cat \"$dir/output\"\n"
                     "exit $(cat \"$dir/code\")\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EndWith(0);
    }
    QString Path() const { return m_dir.filePath(QStringLiteral("trackerpilot")); }
    void EndWith(int code, const QByteArray& output = {}) {
        Write(QStringLiteral("code"), QByteArray::number(code));
        Write(QStringLiteral("output"), output);
    }
    QStringList Calls() const {
        QFile calls(m_dir.filePath(QStringLiteral("calls")));
        if (!calls.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(calls.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    QTemporaryDir m_dir;
};
