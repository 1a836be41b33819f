/*
 * Shows the driver's scan regions as a tree and can clear them. The driver holds the data and the
 * tree is only a picture of it: BuildTree redraws everything from the driver, first when the
 * dialog opens and again after a clear. There is no editing of single regions or points.
 */
#include "kestrane/drivers/totalstation/deditperimeters.h"

#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "ulvo/ulvolang.h"

#include <QTreeWidget>

DEditPerimeters::DEditPerimeters(RuvavTotalStationLowLevel* driver, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver), m_tree(new QTreeWidget) {
    SetPersistKey(QStringLiteral("vantorel_editperimetersdlg"));
    SetWindowText(QStringLiteral("Edit Perimeters"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    addControl(IDC_TREE, m_tree, Place{0, 0, 1, 2});
    addButton(IDC_CLEAR_ALL, QStringLiteral("Clear All Regions"), Place{1, 0});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    OnCommand(IDC_CLEAR_ALL, [this] { OnClearAll(); });
}

bool DEditPerimeters::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this, TrackerDialogLook{false, true, false});
    BuildTree();
    return true;
}

void DEditPerimeters::OnClearAll() {
    // Takes effect in the driver immediately, not on OK, so Cancel does not bring the regions
    // back.
    if (m_driver)
        m_driver->ClearScanRegions();
    BuildTree();
}

void DEditPerimeters::BuildTree() {
    // Deletes the old items, so no pointer to a tree item may be kept across a rebuild.
    m_tree->clear();
    // A local copy, so the references taken in the loops stay valid until the method ends. Without
    // a driver it is an empty set and the root says that no regions are defined.
    const ScanRegions regions = m_driver ? m_driver->scanRegions : ScanRegions();
    auto* root = new QTreeWidgetItem(
        m_tree, QStringList(UlvoLang.Translate(regions.HasRegionsDefined()
                                                   ? QStringLiteral("Regions")
                                                   : QStringLiteral("No Regions Defined"))));
    for (int r = 0; r < regions.GetRegionCount(); ++r) {
        const ScanRegion& region = regions.GetRegion(r);
        // A region without perimeters gets no item but keeps its number.
        if (!region.HasPerimetersDefined())
            continue;
        // The number comes from the position in the full list: if the second of three regions has
        // no perimeters, the tree shows Region 1 and Region 3.
        auto* regionItem =
            new QTreeWidgetItem(root, QStringList(QString::asprintf("Region %d", r + 1)));
        for (int p = 0; p < region.GetPerimeterCount(); ++p) {
            const VectorArray& points = region.GetPerimeter(p).points;
            auto* perimeterItem = new QTreeWidgetItem(
                regionItem, QStringList(QString::asprintf("Perimeter %d", p + 1)));
            for (int i = 0; i < points.GetSize(); ++i) {
                const Vector& point = points[i];
                new QTreeWidgetItem(
                    perimeterItem,
                    QStringList(QString::asprintf("%lf, %lf, %lf", point.x, point.y, point.z)));
            }
            perimeterItem->setExpanded(true);
        }
        regionItem->setExpanded(true);
    }
    // Expansion is a state of the view, so it is set on items that are already attached to the
    // tree.
    root->setExpanded(true);
}
