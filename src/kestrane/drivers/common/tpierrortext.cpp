#include "kestrane/drivers/common/tpierrortext.h"

#include "framework/ui/messagebox.h"
#include "kestrane/core/trackerlowlevel.h"
#include "vendor/trackererrors/trackererrors.h"

#include <QStringList>
#include <string>

std::optional<TPIErrorTexts> LookUpTPIError(int code) {
    std::string text1, text2, text3;
    bool autoRecover = false;
    if (!GetTPIErrorDescription_VB(code, text1, text2, text3, autoRecover))
        return std::nullopt;
    return TPIErrorTexts{QString::fromLocal8Bit(text1), QString::fromLocal8Bit(text2),
                         QString::fromLocal8Bit(text3), autoRecover};
}

void ShowTPIErrorDescription(TrackerLowLevel& driver, int code, const QString& heading, bool quiet,
                             bool askMode) {
    const std::optional<TPIErrorTexts> texts = LookUpTPIError(code);
    if (!texts)
        return;
    QStringList lines{heading, texts->caption, texts->body};
    if (!texts->more.isEmpty())
        lines.append(texts->more);
    driver.OnReportDataAvailable(lines);
    if (quiet || (askMode && driver.GetUserInteractionMode() == 2))
        return;
    MessageBox(texts->body + QStringLiteral("\r\n") + texts->more, texts->caption,
               MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
}
