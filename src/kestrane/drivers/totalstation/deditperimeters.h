#pragma once
// "Edit Perimeters": the scan regions of a total-station scan as a tree of
// regions, perimeters and their points, with "Clear All Regions".
#include "framework/ui/dialog.h"

class QTreeWidget;
class RuvavTotalStationLowLevel;

class DEditPerimeters : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 295;
    static constexpr int IDC_CLEAR_ALL = 101;
    static constexpr int IDC_TREE = 3082;

    explicit DEditPerimeters(RuvavTotalStationLowLevel* driver, QWidget* parent = nullptr);

    QTreeWidget* Tree() const { return m_tree; }

protected:
    bool OnInitDialog() override;

private:
    void BuildTree();
    void OnClearAll();

    RuvavTotalStationLowLevel* m_driver;
    QTreeWidget* m_tree;
};
