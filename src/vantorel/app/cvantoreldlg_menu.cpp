// The window's menu (the program's menu commands) and its small toolbar.
#include "framework/log.h"
#include "framework/ui/sharedicons.h"
#include "kestrane/core/tkruserbox.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"

#include <QAction>
#include <QBoxLayout>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// The toolbar's pictures: the beam-break button by behaviour, and the
// total stations' laser picture in its place.
constexpr int kBeamBreakNoAction = 202;
// The behaviour numbers map to these pictures in ShowBeamBreakIcon: 1 to this one, 2 to the
// auto-reset one, and anything else to the no-action one.
constexpr int kBeamBreakAutoHome = 201;
constexpr int kBeamBreakAutoReset = 200;
constexpr int kStationLaser = 3023;
// Used here only to build the toolbar's object name, "toolbar190"; the buttons load their own
// pictures by command id.
constexpr int kToolbarPictures = 190;

// The number is the file name in the program's resources: 139 becomes ":/icons/139.png".
QIcon Picture(int resource) {
    const QString path = QStringLiteral(":/icons/%1.png").arg(resource);
    return SharedIcons::FromFile(path);
}

// The submenus the family's layout takes items from.
const char* const kDevicesMenu = "Devices";
// CreateMenu titles the submenu with this constant, and SetMenuImages and RemoveMenuItem find it
// again by comparing texts, so the shared constant keeps the three in step.
const char* const kPartTemperatureMenu = "Part Temperature";

} // namespace

// The id ties the item together: it is the item's data, the argument RunCommand gets on a click,
// and the key in m_menuItems. Ids must be unique across the whole menu, because a second insert
// would replace the first item in the table and leave it out of reach of FindMenuItem,
// RemoveMenuItem and UpdateMenuTicks. The menu becomes the parent of the item, which
// RemoveMenuItem relies on.
void CVantorelDlg::AddMenuItem(QMenu* menu, int id, const char* text, int icon) {
    QAction* item = menu->addAction(QString::fromUtf8(text));
    item->setData(id);
    // An icon of 0 leaves the item without a picture; SetMenuImages can still give it one by its
    // text.
    if (icon)
        item->setIcon(Picture(icon));
    connect(item, &QAction::triggered, this, [this, id] { RunCommand(id); });
    m_menuItems.insert(id, item);
}

// The window's layout must exist before this runs, since the menu bar is hung into it. Submenus
// have no command id and are not in m_menuItems, so later code can reach them only by their text.
// Changing a text here therefore also means changing the table in SetMenuImages where it is listed
// there.
void CVantorelDlg::CreateMenu() {
    m_menuBar = new QMenuBar(this);
    layout()->setMenuBar(m_menuBar);

    QMenu* settings = m_menuBar->addMenu(QStringLiteral("Settings"));
    QMenu* tracker = settings->addMenu(QStringLiteral("Tracker"));
    AddMenuItem(tracker, 32795, "General Settings");
    QMenu* beamBreak = tracker->addMenu(QStringLiteral("Beam AutoReset"));
    AddMenuItem(beamBreak, 32794, "No Action");
    AddMenuItem(beamBreak, 32789, "Auto Home");
    AddMenuItem(beamBreak, 32790, "Auto Reset");
    QMenu* interaction = tracker->addMenu(QStringLiteral("VX Interaction"));
    QMenu* requests = interaction->addMenu(QStringLiteral("Measurement Requests"));
    AddMenuItem(requests, 32815, "Single Point Parameters");
    AddMenuItem(requests, 32822, "Auto-Proximity Profile");
    AddMenuItem(requests, 32840, "Arm Controlled Profile");
    AddMenuItem(requests, 32817, "MP Command String Listing");
    AddMenuItem(interaction, 32832, "Update VX Graphics When Not Measuring");
    AddMenuItem(interaction, 32835, "Run \"Watch Update\" When Watch Window Opened in VX");
    AddMenuItem(interaction, 32838, "Point Only");
    AddMenuItem(interaction, 32839, "Point and Attempt Reset");
    AddMenuItem(interaction, 32831, "UDP Data Stream");
    AddMenuItem(settings, 32772, "Units");
    AddMenuItem(settings, 32773, "Fcn Keys");
    AddMenuItem(settings, 32774, "UI");

    QMenu* devices = m_menuBar->addMenu(QString::fromUtf8(kDevicesMenu));
    QMenu* weather = devices->addMenu(QStringLiteral("Weather"));
    AddMenuItem(weather, 32806, "Set Up");
    AddMenuItem(weather, 32807, "Current Values/Deltas");
    QMenu* level = devices->addMenu(QStringLiteral("Level"));
    AddMenuItem(level, 32808, "Set Up");
    AddMenuItem(level, 32816, "Monitor");
    AddMenuItem(level, 32809, "Measure");
    AddMenuItem(level, ID_LEVEL_BUBBLE, "Bubble ");
    QMenu* partTemperature = devices->addMenu(QString::fromUtf8(kPartTemperatureMenu));
    AddMenuItem(partTemperature, 32834, "Monitor");

    QMenu* checks = m_menuBar->addMenu(QStringLiteral("Check/Cal"));
    AddMenuItem(checks, 32777, "Two Face");
    AddMenuItem(checks, 32778, "ADM");
    AddMenuItem(checks, 32779, "IFM");
    AddMenuItem(checks, 32780, "Drift");
    AddMenuItem(checks, 32781, "Closure");
    AddMenuItem(checks, 32820, "Reflector Center Check");
    AddMenuItem(checks, 32783, "Tkr Specific (Mfcr)");

    QMenu* utility = m_menuBar->addMenu(QStringLiteral("Utility"));
    AddMenuItem(utility, 32784, "System Info");
    AddMenuItem(utility, 32800, "Restart Tracker");
    AddMenuItem(utility, 32836, "ReInitialize Tracker");
    AddMenuItem(utility, 32810, "Tracker Specific");
    AddMenuItem(utility, 32786, "Tkr Status");
    AddMenuItem(utility, 32787, "Live Data");
    AddMenuItem(utility, 32799, "ASCII Import");
    // No system menu here: the About box closes the last menu.
    const QString about = Tr("&About Vantorel...");
    // The translation is only tested for being empty, which drops the separator together with the
    // item; the item itself is added with the literal text.
    if (!about.isEmpty()) {
        utility->addSeparator();
        AddMenuItem(utility, ID_APP_ABOUT, "&About Vantorel...");
    }

    // These are the items that carry a tick. Each id must have been added above, because the
    // lookup result is used without a null check.
    for (const int id : {32794, 32789, 32790, 32832, 32835, 32838, 32839})
        m_menuItems.value(id)->setCheckable(true);
    for (QAction* top : m_menuBar->actions())
        connect(top->menu(), &QMenu::aboutToShow, this, [this] { UpdateMenuTicks(); });
}

// Qt flips a checkable item by itself when it is clicked, so the ticks are set again from the
// application's state whenever a top menu is about to open. Setting them this way emits no
// triggered signal and so runs no command.
void CVantorelDlg::UpdateMenuTicks() {
    for (auto it = m_menuItems.cbegin(); it != m_menuItems.cend(); ++it)
        if (it.value()->isCheckable())
            it.value()->setChecked(m_app.IsMenuItemTicked(it.key()));
}

// Pictures go by exact text, so "Tracker" gets 139 while "Tracker Specific" gets none. The walk
// starts inside the top menus, so the titles on the menu bar are not compared.
void CVantorelDlg::SetMenuImages() {
    const struct {
        const char* text;
        int icon;
    } images[] = {{"Tracker", 139},
                  {"Beam AutoReset", 136},
                  {"General Settings", 138},
                  {"Units", 143},
                  {"Fcn Keys", 142},
                  {"Weather", 141},
                  {"Level", 3018},
                  {"VX Interaction", 140},
                  {"UI", 169},
                  {kPartTemperatureMenu, 3022}};
    // A std::function with a name, because the lambda has to call itself for submenus. "Beam
    // AutoReset", for example, is reached by going through "Settings" and then "Tracker".
    const std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* item : menu->actions()) {
            for (const auto& image : images)
                if (item->text() == QString::fromUtf8(image.text))
                    item->setIcon(Picture(image.icon));
            // The entry that opens a submenu is an action too, so it has already been matched
            // against the table before its contents are walked.
            if (item->menu())
                walk(item->menu());
        }
    };
    for (QAction* top : m_menuBar->actions())
        walk(top->menu());
}

// Afterwards FindMenuItem returns null for the id. Removing an id that is unknown or already gone
// does nothing to the table and returns early.
void CVantorelDlg::RemoveMenuItem(int id) {
    // "Part Temperature" goes as a whole: its submenu holds only 32834.
    if (id == 32834) {
        for (QAction* top : m_menuBar->actions()) {
            if (top->text() != QString::fromUtf8(kDevicesMenu))
                continue;
            // The list returned by actions() is a copy, so taking an entry out of the menu does
            // not disturb the loop.
            for (QAction* entry : top->menu()->actions())
                if (entry->text() == QString::fromUtf8(kPartTemperatureMenu))
                    top->menu()->removeAction(entry);
        }
    }
    // Taking the item out of the table first means UpdateMenuTicks can't meet a pointer to a
    // deleted item.
    QAction* item = m_menuItems.take(id);
    if (!item)
        return;
    // Each item belongs to the menu it was added to.
    if (auto* menu = qobject_cast<QWidget*>(item->parent()))
        menu->removeAction(item);
    // Deletion waits for the event loop, so an item may be removed even while its own signal is
    // being handled.
    item->deleteLater();
}

QAction* CVantorelDlg::FindMenuItem(int id) const {
    return m_menuItems.value(id);
}

QAction* CVantorelDlg::FindToolbarButton(int id) const {
    return m_toolbarButtons.value(id);
}

// The translated tip serves as both the action's text and its tooltip. Like the menu items, the
// buttons run their command through RunCommand, so a button and a menu item with the same id would
// do the same thing.
void CVantorelDlg::CreateToolBar() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolbar%1").arg(kToolbarPictures));
    const struct {
        int id;
        const char* tip;
    } buttons[] = {
        {ID_TB_GENERAL_SETTINGS, "General Settings"},
        {ID_TB_UNITS, "Units"},
        {ID_TB_TARGETS, "Targets/Retros"},
        {ID_TB_VIEW_PROFILE, "View Selected Meas Profile"},
        {ID_TB_REFRESH_PROFILE, "Refresh Popped Profile Parameters to Saved State"},
        {ID_TB_MANAGE_PROFILES, "Manage Meas Profiles"},
        {ID_TB_BEAM_BREAK, "Set Beam Break Behavior"},
        {ID_TB_LASER_OFF, "Turn Laser Off"},
    };
    // Asked once, while the bar is built: a later change of tracker does not add or remove the
    // laser button here.
    const bool station = IsTotalStation();
    for (const auto& button : buttons) {
        // The eighth button belongs to the total stations.
        if (button.id == ID_TB_LASER_OFF && !station)
            continue;
        const QString tip = Tr(button.tip);
        QAction* action = m_toolBar->addAction(tip);
        action->setToolTip(tip);
        action->setData(button.id);
        // The command id doubles as the picture's number, so a new button needs a picture named
        // after its id, such as 32824.png. The beam-break button keeps 32830 until
        // ShowBeamBreakIcon replaces it.
        action->setIcon(Picture(button.id));
        const int id = button.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_toolbarButtons.insert(button.id, action);
    }
    // Under the menu, above the form.
    static_cast<QBoxLayout*>(layout())->insertWidget(0, m_toolBar);
}

// Does nothing until CreateToolBar has made the button. Call it again after the beam-break
// behaviour changes, since the picture is read from the tracker service only here.
void CVantorelDlg::ShowBeamBreakIcon() {
    QAction* button = m_toolbarButtons.value(ID_TB_BEAM_BREAK);
    if (!button)
        return;
    // Stays in place for any behaviour other than 1 or 2. A total station never gets as far as
    // that question and always shows 3023.
    int picture = kBeamBreakNoAction;
    if (IsTotalStation()) {
        picture = kStationLaser;
    } else {
        const int behaviour = m_app.GetTrackerService()->GetBeamBreakBehavior();
        if (behaviour == 2)
            picture = kBeamBreakAutoReset;
        else if (behaviour == 1)
            picture = kBeamBreakAutoHome;
    }
    button->setIcon(Picture(picture));
    // An icon does not tell which resource it came from, so the number is kept beside it.
    button->setProperty("picture", picture);
    m_toolBar->update();
}
