/*
 * Builds one host packet per shape on the stack, fills it from the arguments and hands it to a
 * single send routine, which finds the instrument's socket. It also works with a null instrument:
 * the scale is then 1, the collection name empty, and the send answers 0 after a warning.
 */
#include "vantorel/results/socketgeometry.h"

#include "framework/log.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"
#include "ulvo/vxipgeom.h"
#include "vantorel/app/vantorelapplink.h"

IMPLEMENT_DYNAMIC(SocketGeometry, CObject)

SocketGeometry::SocketGeometry(VXInstBase* instrument) : m_instrument(instrument) {}

SocketGeometry::~SocketGeometry() = default;

QString SocketGeometry::Collection() const {
    // A null instrument, or one that is not a tracker link, makes the cast null and gives an empty
    // name.
    auto* link = dynamic_cast<VXTrackerLink*>(m_instrument);
    return link ? QStringLiteral("%1").arg(link->GetCollectionName()) : QString();
}

int SocketGeometry::Send(CObject& packet) {
    QuickSock* socket = m_instrument ? m_instrument->GetQuickSock() : nullptr;
    // A missing instrument, a missing socket and a failed send all end as 0 with the same warning.
    const int sent = socket ? socket->SendPacket(packet) : 0;
    if (!sent)
        AppLog::Warning(QStringLiteral("%1 did not reach the host")
                            .arg(QLatin1String(packet.GetRuntimeClass()->m_lpszClassName)));
    return sent;
}

int SocketGeometry::SendPlane(Transform& frame, VectorArray& boundary, QString& name,
                              QStringList& notes) {
    const double scale = m_instrument ? m_instrument->GetInstrumentScaleFactor() : 1.0;
    VXIPGeomPlane plane;
    plane.frame = frame;
    // Only the origin is scaled and the orientation stays: at a scale of 2 an origin of (1, 2, 3)
    // goes out as (2, 4, 6).
    plane.frame.SetTranslation(frame.GetTranslation() * scale);
    plane.boundary.SetSize(boundary.GetSize());
    for (int i = 0; i < boundary.GetSize(); ++i)
        plane.boundary[i] = boundary[i] * scale;
    plane.name = name;
    plane.collection = Collection();
    plane.notes = notes;
    return Send(plane);
}

int SocketGeometry::SendCircle(Transform& frame, double radius, QString& name, QStringList& notes) {
    VXIPGeomCircle circle;
    circle.frame = frame;
    circle.radius = radius;
    circle.name = name;
    circle.collection = Collection();
    circle.notes = notes;
    return Send(circle);
}

int SocketGeometry::SendSphere(Vector& centre, double radius, QString& name, QStringList& notes) {
    VXIPGeomSphere sphere;
    sphere.centre = centre;
    sphere.radius = radius;
    sphere.name = name;
    sphere.notes = notes;
    return Send(sphere);
}

int SocketGeometry::SendCylinder(Vector& a, Vector& b, double size, QString& name,
                                 QStringList& notes) {
    VXIPGeomCylinder cylinder;
    cylinder.point1 = a;
    cylinder.point2 = b;
    // The size goes into the radius field as it is, without halving.
    cylinder.radius = size;
    cylinder.name = name;
    cylinder.collection = Collection();
    cylinder.notes = notes;
    return Send(cylinder);
}

int SocketGeometry::SendLine(Vector& a, Vector& b, bool flag, QString& name, QStringList& notes) {
    VXIPGeomLine line;
    line.point1 = a;
    line.point2 = b;
    // The field holds a number, not a bool: TkrUBMessenger stores an unsigned char in it.
    line.flag = flag ? 1 : 0;
    line.name = name;
    line.collection = Collection();
    line.notes = notes;
    return Send(line);
}
