#pragma once
// The parameter windows a test finds open for an entity.
#include "kestrane/model/dentparams.h"
#include "kestrane/model/mentity.h"

#include <QApplication>
#include <QList>

// The visible parameter windows of an entity.
inline QList<DEntParams*> ParameterWindowsOf(const MEntity& entity) {
    QList<DEntParams*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<DEntParams*>(widget))
            if (window->GetEntity() == &entity && window->isVisible())
                found << window;
    return found;
}
