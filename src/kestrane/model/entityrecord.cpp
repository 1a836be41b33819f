#include "kestrane/model/entityrecord.h"

#include "kestrane/model/mparam.h"

BYTE EntityRecord::Version(BYTE current) {
    if (IsStoring()) {
        m_ar << current;
        return current;
    }
    BYTE version = 0;
    m_ar >> version;
    return version;
}

void EntityRecord::Cell(MParam& cell) {
    if (IsStoring()) {
        cell.Serialize(m_ar);
        return;
    }
    std::shared_ptr<MParam> staged(static_cast<MParam*>(cell.GetRuntimeClass()->CreateObject()));
    if (!staged)
        m_ar.Fail(CArchiveException::badClass, QStringLiteral("the cell class %1 cannot be created")
                                                   .arg(cell.GetRuntimeClass()->ClassName()));
    *staged = cell;
    staged->Serialize(m_ar);
    Apply([&cell, staged] { cell = *staged; });
}

void EntityRecord::Commit() {
    const QList<std::function<void()>> steps = std::exchange(m_steps, {});
    for (const std::function<void()>& step : steps)
        step();
}
