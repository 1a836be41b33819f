/*
 * Lets the newest script, or else the operator, choose from a popup menu and returns the item's
 * id, with 0 for no choice. A script is asked before the closing and unattended checks, so it
 * answers in those states too. Each item's id travels in its QAction's data and is read back from
 * the action chosen.
 */
#include "framework/ui/popupmenu.h"

#include "framework/log.h"
#include "framework/ui/dialog.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"

#include <QAction>
#include <QMenu>

namespace {

QList<PopupMenuScript*>& Scripts() {
    static QList<PopupMenuScript*> scripts;
    return scripts;
}

// An id of 0 is refused even if an item carries it, since 0 means that nothing was chosen.
bool Offers(const QList<PopupMenuItem>& items, int id) {
    for (const PopupMenuItem& item : items)
        if (item.id == id)
            return id != 0;
    return false;
}

} // namespace

PopupMenuScript::PopupMenuScript(Chooser chooser) : m_chooser(std::move(chooser)) {
    Scripts().append(this);
}

PopupMenuScript::~PopupMenuScript() {
    Scripts().removeOne(this);
}

// The chooser sees the record with chosen still 0. Its answer is kept only if the menu offers it:
// for items 10 and 20, an answer of 30 is recorded and returned as 0.
int PopupMenuScript::Choose(PopupMenuRecord menu) {
    const int id = m_chooser ? m_chooser(menu) : 0;
    menu.chosen = Offers(menu.items, id) ? id : 0;
    m_menus.append(menu);
    return menu.chosen;
}

int TrackPopupMenu(QWidget* parent, const QString& title, const QList<PopupMenuItem>& items,
                   const QPoint& position) {
    if (!Scripts().isEmpty())
        return Scripts().last()->Choose({title, items, position, 0});
    if (ProgramClosing() || QuitMessagePosted()) {
        AppLog::Info(QStringLiteral("Popup menu \"%1\" closed: the program is closing").arg(title));
        return 0;
    }
    if (IsUnattended()) {
        AppLog::Info(QStringLiteral("Popup menu \"%1\" closed: no operator to choose").arg(title));
        return 0;
    }
    QMenu menu(parent);
    if (!title.isEmpty())
        menu.addSection(title);
    for (const PopupMenuItem& item : items) {
        QAction* action = menu.addAction(item.text);
        // Only checked items are made checkable, so the others show no empty check box.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setData(item.id);
    }
    const WindowLoopScope loop(&menu);
    const QAction* chosen = menu.exec(position);
    // The action is null when the menu was dismissed without a choice.
    return chosen ? chosen->data().toInt() : 0;
}
