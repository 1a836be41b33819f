/*
 * Copies the rows of the reflector table into definition objects owned by the base class's list.
 * Load empties that list before reading, even for a refused path, so a failed load leaves no
 * definitions from an earlier one.
 */
#include "kestrane/drivers/tplink/cstmdbreflectordefinitions.h"

int CSTMDBReflectorDefinitions::Load() {
    const int loaded = CSTMDBInterfaceWrapper::Load();
    definitions.clear();
    return loaded && ReadReflectorTable() ? 1 : 0;
}

bool CSTMDBReflectorDefinitions::ReadReflectorTable() {
    if (!OpenTable(QStringLiteral("ReflectorDefsTable")))
        return false;
    FillDefinitions();
    CloseTable();
    return true;
}

void CSTMDBReflectorDefinitions::FillDefinitions() {
    if (!MoveFirst())
        return;
    // A null name ends the list, and rows after it are not taken.
    while (!Column(1).isNull()) {
        auto definition = std::make_unique<CSTReflectorDefinition>();
        definition->name = Column(1).toString();
        definition->angle1 = Column(2).toDouble();
        definition->angle2 = Column(3).toDouble();
        definition->distance = Column(4).toDouble();
        definition->accuratelyDefined = Column(5).toBool() ? 1 : 0;
        definitions.push_back(std::move(definition));
        if (!MoveNext())
            return;
    }
}
