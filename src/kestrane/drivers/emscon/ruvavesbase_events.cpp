// The server's error packets and the texts of its error codes.
#include "framework/ui/messagebox.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/common/tpierrortext.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/ulvolang.h"

#include <optional>

using namespace EsCodec;

namespace {

// The code of a tracker that has just warmed up completely.
constexpr qint32 kErrorWarmedUp = 10018;
constexpr qint32 kErrorInitializationWarning = 113318;
constexpr qint32 kErrorDistanceLost = 731;
constexpr qint32 kErrorNoTrackerProcessor = 26;
constexpr qint32 kErrorNoWeatherMonitor = 27;
constexpr qint32 kErrorNoCamera = 29;
constexpr qint32 kErrorNoAdm = 30;
constexpr qint32 kErrorNoNivel = 31;
constexpr qint32 kParamInitRetry = 5020;
constexpr UINT kForeground = MB_SETFOREGROUND | MB_TOPMOST;

QString Translated(const char* text) {
    return UlvoLang.Translate(QString::fromUtf8(text));
}

} // namespace

// ---- Error texts -------------------------------------------------------------------------

QString RuvavESBase::FormatTPIErrorText(qint32 code) {
    QString text;
    if (const std::optional<TPIErrorTexts> texts = LookUpTPIError(code)) {
        OnReportDataAvailable(
            {texts->caption, texts->body, texts->more,
             Translated(texts->autoRecover ? "Will Auto-Recover" : "Will NOT Auto-Recover")});
        text = texts->more.isEmpty() ? texts->caption
                                     : texts->caption + QStringLiteral("\r\n") + texts->more;
    }
    if (code != kErrorWarmedUp)
        return text;
    const int answer =
        MessageBox(Translated("The system just warmed up completely.\nA system initialization "
                              "is recommended.\n\nWould you like to re-initialize now?"),
                   Translated("Tracker Warmed UP"), MB_YESNO | MB_ICONQUESTION | kForeground);
    if (answer == IDYES) {
        ReInitTracker(true);
        text = Translated("The system just warmed up completely, A system initialization was "
                          "recommended, and user elected to re-initialize.");
    } else {
        text = Translated("The system just warmed up completely, A system initialization was "
                          "recommended, and user elected NOT to re-initialize.");
    }
    OnReportDataAvailable({Translated("System Warmed Up"), text});
    return text;
}

void RuvavESBase::ShowTPIErrorDescription(qint32 code, const QString& heading, bool quiet) {
    ::ShowTPIErrorDescription(*this, code, heading, quiet, true);
}

void RuvavESBase::ShowTPIErrorDescriptionBox(qint32 code, const QString& heading) {
    ::ShowTPIErrorDescription(*this, code, heading, false, false);
}

// ---- Error packets -------------------------------------------------------------------------

void RuvavESBase::OnErrorPacket(const ErrorPacket& packet) {
    const qint32 code = packet.errorCode;
    const QString errorText = FormatTPIErrorText(code);
    TkrStatus& status = *m_status;
    switch (code) {
    case kErrorInitializationWarning:
        if (IsAT9xx() || !EsGetSystemParameter(kParamInitRetry) || initRetryParameter != 1)
            break;
        OnReportDataAvailable({Translated("Initialization Warning"), errorText});
        if (GetUserInteractionMode() != 2)
            MessageBox(errorText, Translated("Initialization Warning"),
                       MB_ICONINFORMATION | kForeground);
        break;
    case kErrorDistanceLost:
        status.onRetro = true;
        status.validDistance = false;
        UpdateBeamState();
        SetStatusText(errorText);
        break;
    case kErrorNoTrackerProcessor:
        AfxMessageBox(Translated("ES says 'No TP found'.  You may need to reboot the EmSys "
                                 "computer."));
        QuitProgram();
        break;
    case kErrorNoWeatherMonitor: {
        weatherMonitorOn = false;
        if (weatherSource == weatherInternal) {
            weatherSource = weatherExternalLost;
            SetWeatherSourceLight();
        }
        EsCodec::SystemSettings switches = systemSettings;
        switches.weatherMonitor = 0;
        EsSetSystemSettings(switches);
        MessageBox(Translated("No weather monitor found.  Set to use Manual Input."),
                   Translated("Weather Station"), MB_ICONERROR | kForeground);
        break;
    }
    case kErrorNoCamera: {
        EsCodec::SystemSettings switches = systemSettings;
        switches.cameraEnabled = 0;
        EsSetSystemSettings(switches);
        break;
    }
    case kErrorNoAdm:
        Stop(0);
        admReady = false;
        break;
    case kErrorNoNivel: {
        Stop(0);
        EsCodec::SystemSettings switches = systemSettings;
        switches.nivelEnabled = 0;
        EsSetSystemSettings(switches);
        break;
    }
    case 701:
    case 702:
    case 703:
    case 704:
        status.onRetro = code == 702;
        status.validDistance = false;
        UpdateBeamState();
        break;
    default:
        break;
    }
}
