#pragma once
// The texts of the profile entities' cells. Every cell name, combo option,
// button caption and label goes through the language object when it is set,
// so the constructors and SetNamesForTranslation show the same words.
#include "kestrane/model/mparam.h"
#include "ulvo/ulvolang.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace ModelText {

using ::Tr;

inline QStringList TrList(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts)
        list << Tr(text);
    return list;
}

inline void SetButton(MParamButton& button, const char* caption, const char* label) {
    button.SetText(Tr(caption), Tr(label));
}

inline QStringList AccuracyOptions() {
    return TrList({"Fast", "Standard", "Precise"});
}

inline QStringList SignalFilterOptions() {
    return TrList({"Off", "Low", "Medium", "High"});
}

inline QStringList AxisOptions() {
    return TrList({"   X", "   Y", "   Z"});
}

inline QStringList SendFtBkOptions() {
    return TrList({"Separate Obs", "Single Avg Pt"});
}

} // namespace ModelText
