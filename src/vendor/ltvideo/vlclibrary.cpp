#include "vendor/ltvideo/vlclibrary.h"

#include "framework/settings.h"

#include <QLibrary>

namespace {

const VlcFunctions* g_standIn = nullptr;

template <typename Function>
bool Bind(QLibrary& library, const char* name, Function& function, QString& missing) {
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        missing = QString::fromLatin1(name);
    return function != nullptr;
}

bool BindAll(QLibrary& library, VlcFunctions& vlc, QString& missing) {
    return Bind(library, "libvlc_new", vlc.newInstance, missing) &&
           Bind(library, "libvlc_release", vlc.releaseInstance, missing) &&
           Bind(library, "libvlc_media_new_location", vlc.newMedia, missing) &&
           Bind(library, "libvlc_media_release", vlc.releaseMedia, missing) &&
           Bind(library, "libvlc_media_player_new", vlc.newPlayer, missing) &&
           Bind(library, "libvlc_media_player_new_from_media", vlc.newPlayerFromMedia, missing) &&
           Bind(library, "libvlc_media_player_release", vlc.releasePlayer, missing) &&
           Bind(library, "libvlc_media_player_event_manager", vlc.eventManager, missing) &&
           Bind(library, "libvlc_media_player_set_media", vlc.setMedia, missing) &&
           Bind(library, "libvlc_media_player_set_xwindow", vlc.setWindow, missing) &&
           Bind(library, "libvlc_video_set_mouse_input", vlc.setMouseInput, missing) &&
           Bind(library, "libvlc_media_player_play", vlc.play, missing) &&
           Bind(library, "libvlc_media_player_pause", vlc.pause, missing) &&
           Bind(library, "libvlc_media_player_stop", vlc.stop, missing);
}

} // namespace

const VlcFunctions* VlcLibrary::Load(QString* reason) {
    if (g_standIn)
        return g_standIn;
    static QLibrary library;
    static QString loadedName;
    static VlcFunctions vlc;
    static bool bound = false;
    const QString name = AppSettings::GetProfileString(
        QStringLiteral("LTVideo"), QStringLiteral("Library"), QStringLiteral("libvlc.so.5"));
    if (bound && loadedName == name)
        return &vlc;
    bound = false;
    library.unload();
    loadedName = name;
    library.setFileName(name);
    if (!library.load()) {
        if (reason)
            *reason = library.errorString();
        return nullptr;
    }
    QString missing;
    bound = BindAll(library, vlc, missing);
    if (!bound) {
        if (reason)
            *reason = QStringLiteral("%1 has no %2").arg(name, missing);
        return nullptr;
    }
    return &vlc;
}

void VlcLibrary::SetStandIn(const VlcFunctions* functions) {
    g_standIn = functions;
}
