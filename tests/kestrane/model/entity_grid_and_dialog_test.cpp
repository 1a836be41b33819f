// Every acquisition and operation opens its parameter dialog on its own
// grid, once, and its state while the dialog is open is what the grid holds.
#include "entity_catalogue.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/dentparams.h"
#include "support/kestrane/parameterwindows.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

QStringList Texts(const CGridCtrl& grid) {
    QStringList texts;
    for (int row = 0; row < grid.GetRowCount(); ++row)
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            texts << grid.GetItemText(row, col);
    return texts;
}

// The dumps of every cell but the buttons.
QStringList ValueDumps(MEntity& entity) {
    QStringList dumps = CellDumps(entity);
    dumps.removeIf([](const QString& dump) { return dump.startsWith(QStringLiteral("Button ")); });
    return dumps;
}

TEST(EntityGridAndDialog, EveryClassOpensOneDialogOnItsGrid) {
    for (const EntityClass& c : AllEntityClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        std::unique_ptr<MEntity> entity = Create(c);
        TouchAll(*entity);

        entity->EditParams();
        entity->EditParams();
        const QList<DEntParams*> windows = ParameterWindowsOf(*entity);
        ASSERT_EQ(windows.size(), 1);
        DEntParams* dialog = windows.first();
        EXPECT_EQ(dialog->GetWindowText(), entity->name);

        CGridCtrl own;
        const bool hasRows = entity->BuildGrid(own, 1, 1);
        EXPECT_EQ(Texts(dialog->GetGrid()), hasRows ? Texts(own) : QStringList());

        // Nothing edited: the state holds the entity's copy's values. (A
        // geometry maker's copy captions its button after its own fit
        // profile, which the copy does not carry.)
        std::unique_ptr<MEntity> copy(entity->MakeNewCopy());
        std::unique_ptr<MEntity> state(entity->GetAppropriateState());
        EXPECT_EQ(state->GetRuntimeClass(), c.runtimeClass);
        EXPECT_EQ(ValueDumps(*state), ValueDumps(*copy));

        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(ParameterWindowsOf(*entity).isEmpty());
    }
}

} // namespace
