#pragma once
// A small sender of fitted geometry to the host, bound to the instrument
// object for one send: it fills the host's geometry packet (lengths in
// inches, the instrument's collection name) and writes it on the
// instrument's socket. Each send answers whether the packet went out.
#include "framework/object.h"

#include <QString>
#include <QStringList>

class Transform;
class Vector;
class VectorArray;
class VXInstBase;

class SocketGeometry : public CObject {
    DECLARE_DYNAMIC(SocketGeometry)
public:
    explicit SocketGeometry(VXInstBase* instrument);
    ~SocketGeometry() override;
    SocketGeometry(const SocketGeometry&) = delete;
    SocketGeometry& operator=(const SocketGeometry&) = delete;

    // The frame's origin and the bounding points take the instrument's
    // scale; no other geometry is scaled.
    int SendPlane(Transform& frame, VectorArray& boundary, QString& name, QStringList& notes);
    int SendCircle(Transform& frame, double radius, QString& name, QStringList& notes);
    // The sphere packet carries no collection name.
    int SendSphere(Vector& centre, double radius, QString& name, QStringList& notes);
    int SendCylinder(Vector& a, Vector& b, double size, QString& name, QStringList& notes);
    int SendLine(Vector& a, Vector& b, bool flag, QString& name, QStringList& notes);

private:
    QString Collection() const;
    int Send(CObject& packet);

    VXInstBase* m_instrument;
};
