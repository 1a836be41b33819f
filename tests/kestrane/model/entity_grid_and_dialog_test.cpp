// Until the parameter dialog and grids come, every acquisition and
// operation answers as the entity base does: no grid, a logged note for
// the dialog, and a plain copy as the state being edited.
#include "entity_catalogue.h"
#include "framework/log.h"
#include "kestrane/model/cgridctrl.h"

#include <gtest/gtest.h>

namespace {

TEST(EntityGridAndDialog, NoGridAndNoDialogYet) {
    for (const EntityClass& c : AllEntityClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        std::unique_ptr<MEntity> entity = Create(c);
        TouchAll(*entity);
        const QByteArray record = StoreRecord(*entity);

        CGridCtrl grid;
        EXPECT_FALSE(entity->BuildGrid(grid, 1, 1));
        EXPECT_EQ(grid.GetRowCount(), 0);
        EXPECT_FALSE(entity->GetDataFromGrid(grid));

        AppLog::TakeRecentLines();
        entity->EditParams();
        entity->RefreshParamsDlg();
        const QStringList logged = AppLog::TakeRecentLines();
        ASSERT_EQ(logged.size(), 2);
        for (const QString& line : logged)
            EXPECT_TRUE(line.contains(QStringLiteral("not part of this build")))
                << line.toStdString();

        std::unique_ptr<MEntity> state(entity->GetAppropriateState());
        EXPECT_EQ(state->GetRuntimeClass(), c.runtimeClass);
        EXPECT_NE(state.get(), entity.get());
        EXPECT_EQ(StoreRecord(*entity), record);
    }
}

} // namespace
