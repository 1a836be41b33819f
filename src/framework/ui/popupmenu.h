#pragma once
// Every popup menu of the system goes through TrackPopupMenu, which returns
// the id of the chosen item directly. It answers in one of three ways:
//  - a script installed by a test (PopupMenuScript) chooses and records it;
//  - unattended (see IsUnattended) nothing is chosen and the menu is logged;
//  - otherwise the operator chooses from a real menu.
#include <QList>
#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

struct PopupMenuItem {
    // Returned when the item is chosen; never 0.
    int id = 0;
    QString text;
    bool checked = false;
};

// One menu as a test sees it.
struct PopupMenuRecord {
    QString title;
    QList<PopupMenuItem> items;
    // Where it opened, in global coordinates.
    QPoint position;
    int chosen = 0;
};

// Opens the menu at the global position, headed by the title when it is not
// empty; the chosen item's id, or 0 when none was chosen.
int TrackPopupMenu(QWidget* parent, const QString& title, const QList<PopupMenuItem>& items,
                   const QPoint& position);

// While alive, chooses in every popup menu of the user-interface thread and
// records each menu. The chooser answers an item id; 0, or an id the menu
// lacks, chooses nothing. Scripts nest; the newest chooses.
class PopupMenuScript {
public:
    using Chooser = std::function<int(const PopupMenuRecord& menu)>;

    explicit PopupMenuScript(Chooser chooser);
    ~PopupMenuScript();
    PopupMenuScript(const PopupMenuScript&) = delete;
    PopupMenuScript& operator=(const PopupMenuScript&) = delete;

    const QList<PopupMenuRecord>& Menus() const { return m_menus; }

private:
    friend int TrackPopupMenu(QWidget*, const QString&, const QList<PopupMenuItem>&, const QPoint&);
    int Choose(PopupMenuRecord menu);

    Chooser m_chooser;
    QList<PopupMenuRecord> m_menus;
};
