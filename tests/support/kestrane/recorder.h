#pragma once
// Recorders for the tracker wrapper's tests: every call is kept as its name
// with the arguments as text (a class argument by its address, so a test
// sees that the caller's own object arrived). Reference out-values receive
// a marker, so a test sees that the caller's own variable was written.
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdataset.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace recording {

inline QString Address(const void* object) {
    return QStringLiteral("@%1").arg(reinterpret_cast<quintptr>(object), 0, 16);
}
inline QString Arg(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString Arg(int v) {
    return QString::number(v);
}
inline QString Arg(unsigned char v) {
    return QStringLiteral("b%1").arg(v);
}
inline QString Arg(long v) {
    return QString::number(v);
}
inline QString Arg(double v) {
    return QString::number(v, 'g', 15);
}
inline QString Arg(float v) {
    return QStringLiteral("f%1").arg(double(v), 0, 'g', 7);
}
inline QString Arg(const QString& v) {
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}
inline QString Arg(const QStringList& v) {
    return QLatin1Char('[') + v.join(QLatin1Char('|')) + QLatin1Char(']');
}
inline QString Arg(const Vector& v) {
    return QStringLiteral("(%1,%2,%3)").arg(Arg(v.x), Arg(v.y), Arg(v.z));
}
inline QString Arg(const Transform& v) {
    return QStringLiteral("T(%1,%2,%3)")
        .arg(Arg(v.GetElement(0, 3)), Arg(v.GetElement(1, 3)), Arg(v.GetElement(2, 3)));
}
inline QString Arg(const QDateTime& v) {
    return v.toString(Qt::ISODate);
}
inline QString Arg(const TkrData& v) {
    return QStringLiteral("data") + Arg(v.dhv);
}
inline QString Arg(const TkrDataSet& v) {
    return QStringLiteral("set%1").arg(v.GetSize()) + Address(&v);
}
inline QString Arg(const Reflector& v) {
    return QStringLiteral("reflector'%1'").arg(v.name);
}
template <class T> QString Arg(T* v) {
    return Address(v);
}
template <class T> QString Arg(const T& v) {
    return Address(&v);
}

inline void Mark(double& v) {
    v = 4.5;
}
inline void Mark(bool& v) {
    v = true;
}
inline void Mark(int& v) {
    v = 9;
}
inline void Mark(long& v) {
    v = 11;
}
inline void Mark(QString& v) {
    v = QStringLiteral("marked");
}
inline void Mark(Vector& v) {
    v = Vector(7, 8, 9);
}
inline void Mark(QStringList& v) {
    v.append(QStringLiteral("marked"));
}

// The calls of one recorder, and the answers it gives.
class Recorder {
public:
    void Record(const QString& name, const QStringList& args) {
        calls.append(name + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    // The calls whose name is name.
    QStringList CallsOf(const QString& name) const {
        QStringList found;
        const QString prefix = name + QLatin1Char('(');
        for (const QString& call : calls) {
            if (call.startsWith(prefix))
                found.append(call);
        }
        return found;
    }
    int Count(const QString& name) const { return int(CallsOf(name).size()); }
    bool Answer(const QString& name) const { return answers.value(name, defaultAnswer); }

    QStringList calls;
    QHash<QString, bool> answers;
    bool defaultAnswer = true;
    int intAnswer = 7;
    Transform transformAnswer{0.0, 0.0, 0.0, 1.5, 2.5, 3.5};
};

} // namespace recording
