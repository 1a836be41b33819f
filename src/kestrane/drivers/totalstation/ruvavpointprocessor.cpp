/*
 * Loads a PTS text file, has ScanFileCodec parse it, and adds the points to the caller's cloud.
 */
#include "kestrane/drivers/totalstation/ruvavpointprocessor.h"

#include "kestrane/drivers/totalstation/scanfilecodec.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/textfilecontainer.h"
#include "ulvo/transform.h"

bool RuvavPointProcessor::ReadPtsFile(const QString& path, VXIPScanStripeCloudE57& cloud) {
    TextFileContainer file;
    if (!file.Load(path))
        return false;
    Transform rotation;
    rotation.SetRotation(Vector(0.0, 0.0, -90.0));
    QList<ScanFileCodec::PtsPoint> points;
    const bool complete = ScanFileCodec::ReadPts(file.Text(), commentCharacters, points);
    // Parsed points are added even when complete is false, so a false result can leave the cloud
    // partly filled.
    for (const ScanFileCodec::PtsPoint& point : points) {
        const BYTE grey = BYTE(ScanFileCodec::GreyOfIntensity(point.intensity));
        cloud.AddPoint(rotation.MultiplyRot(Vector(point.x, point.y, point.z)), grey, grey, grey);
    }
    return complete;
}
