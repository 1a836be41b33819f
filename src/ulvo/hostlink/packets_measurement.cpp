/*
 * Registers the field lists of the measurement packets and builds up clouds and stripes point by
 * point. Points go to the last block or stripe, and adding to an empty container opens the first
 * one. Plain clouds split into bounded blocks, while stripes grow without a limit and end only
 * when another is opened.
 */
#include "ulvo/hostlink/packets_measurement.h"

// Structs nested inside packets are registered as items, which take no PacketKind; only the packet
// that holds them has one.
VEXLAR_IMPLEMENT_ITEM(VXIPMeasDataEDMTheo, VEXLAR_FIELD(distance), VEXLAR_FIELD(horizontalAngle),
                      VEXLAR_FIELD(verticalAngle), VEXLAR_FIELD(valid), VEXLAR_FIELD(probing),
                      VEXLAR_FIELD(probingTransform))
VEXLAR_IMPLEMENT_PACKET(VXIPMeasurement, PacketKind::notice, VEXLAR_FIELD(collection),
                        VEXLAR_FIELD(group), VEXLAR_FIELD(pointName), VEXLAR_FIELD(radialOffset),
                        VEXLAR_FIELD(planarOffset), VEXLAR_FIELD(weather), VEXLAR_FIELD(data),
                        VEXLAR_FIELD(notes))
VEXLAR_IMPLEMENT_PACKET(VXIPUpdate, PacketKind::notice, VEXLAR_FIELD(radialOffset),
                        VEXLAR_FIELD(planarOffset), VEXLAR_FIELD(weather), VEXLAR_FIELD(data),
                        VEXLAR_FIELD(notes))
VEXLAR_IMPLEMENT_ITEM(VXIPCloudBlockPt, VEXLAR_FIELD(x), VEXLAR_FIELD(y), VEXLAR_FIELD(z))
VEXLAR_IMPLEMENT_ITEM(VXIPCloudBlock, VEXLAR_FIELD(points))
VEXLAR_IMPLEMENT_PACKET(VXIPCloud, PacketKind::notice, VEXLAR_FIELD(name), VEXLAR_FIELD(collection),
                        VEXLAR_FIELD(group), VEXLAR_FIELD(blocks))
VEXLAR_IMPLEMENT_ITEM(VXIPScanStripePointE57, VEXLAR_FIELD(x), VEXLAR_FIELD(y), VEXLAR_FIELD(z),
                      VEXLAR_FIELD(reserved), VEXLAR_FIELD(red), VEXLAR_FIELD(green),
                      VEXLAR_FIELD(blue))
VEXLAR_IMPLEMENT_ITEM(VXIPScanStripeE57, VEXLAR_FIELD(sensorPose), VEXLAR_FIELD(points))
VEXLAR_IMPLEMENT_PACKET(VXIPScanStripeCloudE57, PacketKind::notice, VEXLAR_FIELD(name),
                        VEXLAR_FIELD(collection), VEXLAR_FIELD(group), VEXLAR_FIELD(stripes))
VEXLAR_IMPLEMENT_ITEM(VXIPScanStripe, VEXLAR_FIELD(lineTransform), VEXLAR_FIELD(points))
VEXLAR_IMPLEMENT_PACKET(VXIPScanStripeCloud, PacketKind::notice, VEXLAR_FIELD(name),
                        VEXLAR_FIELD(collection), VEXLAR_FIELD(group), VEXLAR_FIELD(stripes))
VEXLAR_IMPLEMENT_PACKET(VXIPParamsAndSendToVX, PacketKind::notice)
VEXLAR_IMPLEMENT_PACKET(VXIPInstReportItem, PacketKind::notice, VEXLAR_FIELD(title),
                        VEXLAR_FIELD(subtitle), VEXLAR_FIELD(lines))
VEXLAR_IMPLEMENT_PACKET(VXIPInspectionNavigation, PacketKind::notice, VEXLAR_FIELD(code))
VEXLAR_IMPLEMENT_PACKET(VXIPServoView, PacketKind::notice, VEXLAR_FIELD(tolerance),
                        VEXLAR_FIELD(tolerance2), VEXLAR_FIELD(position), VEXLAR_FIELD(name),
                        VEXLAR_FIELD(end))

void VXIPCloud::AddPoint(const VXIPCloudBlockPt& point) {
    // The empty test must come first, because back() on an empty vector is undefined. With
    // kBlockSize 1000, point 1000 still fits the first block and point 1001 opens the second.
    if (blocks.empty() || blocks.back().points.size() >= kBlockSize)
        blocks.emplace_back();
    blocks.back().points.push_back(point);
}

void VXIPCloud::ClearCB() {
    // With no block left, the next AddPoint opens a fresh one.
    blocks.clear();
}

std::size_t VXIPCloud::GetPointCount() const {
    std::size_t count = 0;
    // Sums real sizes because the last block may be partly filled: 2500 points are 1000 + 1000 +
    // 500, not three full blocks.
    for (const VXIPCloudBlock& block : blocks)
        count += block.points.size();
    return count;
}

void VXIPScanStripeCloud::AddStripe() {
    // The new stripe starts with a default lineTransform and does not inherit the previous one, so
    // the transform has to be set again for each stripe.
    stripes.emplace_back();
}

void VXIPScanStripeCloud::AddPoint(const VXIPCloudBlockPt& point) {
    if (stripes.empty())
        AddStripe();
    stripes.back().points.push_back(point);
}

void VXIPScanStripeCloudE57::AddPoint(const Vector& point, BYTE red, BYTE green, BYTE blue) {
    // Further stripes, and the sensorPose of this one, are set through the public stripes vector,
    // as this class has no method for either.
    if (stripes.empty())
        stripes.emplace_back();
    // The reserved byte keeps its initial 0.
    VXIPScanStripePointE57 added;
    added.x = point.x;
    added.y = point.y;
    added.z = point.z;
    added.red = red;
    added.green = green;
    added.blue = blue;
    stripes.back().points.push_back(added);
}

std::size_t VXIPScanStripeCloudE57::GetTotalPointCount() const {
    std::size_t count = 0;
    for (const VXIPScanStripeE57& stripe : stripes)
        count += stripe.points.size();
    return count;
}

void VXIPScanStripeCloud::SetCurrentLineTransform(const Transform& transform) {
    if (stripes.empty())
        AddStripe();
    // Applies to the whole current stripe, including points already added, and a second call
    // replaces the first. Called before any point, it opens the stripe that AddPoint then fills.
    stripes.back().lineTransform = transform;
}
