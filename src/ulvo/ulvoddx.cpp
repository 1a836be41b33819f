#include "ulvo/ulvoddx.h"

#include "framework/ui/dialog.h"
#include "framework/ui/shownnumber.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <algorithm>
#include <cmath>

namespace UlvoDDXFunctions {

void DDX_TextUlvo(DataExchange& dx, int id, int& value) {
    DDX_Text(dx, id, value);
}

void DDX_TextUlvo(DataExchange& dx, int id, QString& value) {
    DDX_Text(dx, id, value);
}

void DDX_TextUlvo(DataExchange& dx, int id, double& value) {
    if (dx.Failed())
        return;
    dx.PrepareCtrl(id);
    Dialog& dialog = dx.DialogWnd();
    if (!dx.SaveAndValidate()) {
        ShowGivenNumber(dialog, id, FormatDouble(value), value);
        return;
    }
    // Fifteen digits shown read back as another double: a value whose text
    // is the one it was shown with keeps its bits.
    if (ReadsAsGiven(dialog, id, value))
        return;
    const QString text = dialog.GetDlgItemText(id).trimmed();
    bool ok = StringHelper::IsValidNumString(text);
    const double read = ok ? text.toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(read)) {
        dx.Fail(UlvoLang.Translate(QStringLiteral("Please enter a number.")));
        return;
    }
    value = read;
}

QString FormatDouble(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return QStringLiteral("0");
    // 15 significant digits end 15 - leading places after the point, where
    // `leading` counts the digits before it (negative for leading zeros
    // after it); beyond 20 places a value shows as 0.
    const int leading = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    const int decimals = std::clamp(15 - leading, 0, 20);
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace UlvoDDXFunctions
