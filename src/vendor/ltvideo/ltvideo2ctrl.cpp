#include "vendor/ltvideo/ltvideo2ctrl.h"

#include "framework/log.h"
#include "framework/settings.h"

#include <QLibrary>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vlc/vlc.h>

namespace {

const QString kSection = QStringLiteral("LTVideo");

QString Setting(const char* entry, const char* fallback) {
    return AppSettings::GetProfileString(kSection, QString::fromLatin1(entry),
                                         QString::fromLatin1(fallback));
}

double DegreesSetting(const char* entry, double fallback) {
    return AppSettings::GetValue(kSection, QString::fromLatin1(entry), fallback).toDouble();
}

// The player's functions, bound by name from the library. The library is
// opened only when a camera view needs it, so the program runs (without a
// camera view) where it is missing.
struct Vlc {
    decltype(&libvlc_new) newInstance = nullptr;
    decltype(&libvlc_release) releaseInstance = nullptr;
    decltype(&libvlc_media_new_location) newMedia = nullptr;
    decltype(&libvlc_media_release) releaseMedia = nullptr;
    decltype(&libvlc_media_player_new_from_media) newPlayer = nullptr;
    decltype(&libvlc_media_player_release) releasePlayer = nullptr;
    decltype(&libvlc_media_player_set_xwindow) setWindow = nullptr;
    decltype(&libvlc_video_set_mouse_input) setMouseInput = nullptr;
    decltype(&libvlc_media_player_play) play = nullptr;
    decltype(&libvlc_media_player_stop) stop = nullptr;
};

template <typename Function>
bool Bind(QLibrary& library, const char* name, Function& function, QString& missing) {
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        missing = QString::fromLatin1(name);
    return function != nullptr;
}

// The library named in the settings, loaded once; null when it does not
// load or lacks a function.
const Vlc* LoadVlc(QString& reason) {
    static QLibrary library;
    static QString loadedName;
    static Vlc vlc;
    static bool bound = false;
    const QString name = Setting("Library", "libvlc.so.5");
    if (bound && loadedName == name)
        return &vlc;
    bound = false;
    library.unload();
    loadedName = name;
    library.setFileName(name);
    if (!library.load()) {
        reason = library.errorString();
        return nullptr;
    }
    QString missing;
    bound = Bind(library, "libvlc_new", vlc.newInstance, missing) &&
            Bind(library, "libvlc_release", vlc.releaseInstance, missing) &&
            Bind(library, "libvlc_media_new_location", vlc.newMedia, missing) &&
            Bind(library, "libvlc_media_release", vlc.releaseMedia, missing) &&
            Bind(library, "libvlc_media_player_new_from_media", vlc.newPlayer, missing) &&
            Bind(library, "libvlc_media_player_release", vlc.releasePlayer, missing) &&
            Bind(library, "libvlc_media_player_set_xwindow", vlc.setWindow, missing) &&
            Bind(library, "libvlc_video_set_mouse_input", vlc.setMouseInput, missing) &&
            Bind(library, "libvlc_media_player_play", vlc.play, missing) &&
            Bind(library, "libvlc_media_player_stop", vlc.stop, missing);
    if (!bound) {
        reason = QStringLiteral("%1 has no %2").arg(name, missing);
        return nullptr;
    }
    return &vlc;
}

} // namespace

// One playing stream.
struct CLtvideo2ctrl1::Playback {
    const Vlc& vlc;
    libvlc_instance_t* instance = nullptr;
    libvlc_media_player_t* player = nullptr;

    explicit Playback(const Vlc& functions) : vlc(functions) {}
    ~Playback() {
        if (player) {
            vlc.stop(player);
            vlc.releasePlayer(player);
        }
        if (instance)
            vlc.releaseInstance(instance);
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;
};

CLtvideo2ctrl1::CLtvideo2ctrl1(QWidget* parent) : QWidget(parent) {
    setMinimumSize(320, 240);
    // The player draws into this window; Qt paints nothing over it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CLtvideo2ctrl1::~CLtvideo2ctrl1() = default;

void CLtvideo2ctrl1::SetAddress(const QString& address) {
    m_address = address;
}

void CLtvideo2ctrl1::SetColour(long colour) {
    const bool colourCamera = colour == 1;
    if (colourCamera == m_colour)
        return;
    m_colour = colourCamera;
    // A running picture changes to the other camera's stream.
    if (m_started)
        Start();
}

QString CLtvideo2ctrl1::StreamUrl() const {
    QString pattern = Setting("UrlPattern", "rtsp://%1/camera");
    if (m_colour) {
        const QString colourPattern = Setting("ColourUrlPattern", "");
        if (!colourPattern.isEmpty())
            pattern = colourPattern;
    }
    return pattern.arg(m_address);
}

bool CLtvideo2ctrl1::CanLoadPlayer(QString* reason) {
    QString why;
    const bool loads = LoadVlc(why) != nullptr;
    if (reason)
        *reason = why;
    return loads;
}

void CLtvideo2ctrl1::Start() {
    Stop();
    m_started = true;
    if (!AppSettings::GetValue(kSection, QStringLiteral("Playback"), true).toBool())
        return;
    QString reason;
    const Vlc* vlc = LoadVlc(reason);
    if (!vlc) {
        AppLog::Warning(QStringLiteral("Video control: no player (%1).").arg(reason));
        return;
    }
    auto playback = std::make_unique<Playback>(*vlc);
    playback->instance = vlc->newInstance(0, nullptr);
    if (!playback->instance) {
        AppLog::Warning(QStringLiteral("Video control: the player did not start."));
        return;
    }
    const QByteArray url = StreamUrl().toUtf8();
    libvlc_media_t* media = vlc->newMedia(playback->instance, url.constData());
    if (!media) {
        AppLog::Warning(QStringLiteral("Video control: no stream at %1.").arg(StreamUrl()));
        return;
    }
    playback->player = vlc->newPlayer(media);
    vlc->releaseMedia(media);
    if (!playback->player)
        return;
    // Clicks reach the widget, not the player.
    vlc->setMouseInput(playback->player, 0);
    vlc->setWindow(playback->player, quint32(winId()));
    vlc->play(playback->player);
    m_playback = std::move(playback);
}

void CLtvideo2ctrl1::Stop() {
    m_playback.reset();
    m_started = false;
}

CLtvideo2ctrl1::Angles CLtvideo2ctrl1::AnglesAt(int x, int y) const {
    constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
    const double horizontalField = DegreesSetting("HorizontalFieldOfView", 16.0);
    const double verticalField = DegreesSetting("VerticalFieldOfView", 12.0);
    const double w = std::max(1, width());
    const double h = std::max(1, height());
    return {(x - w / 2.0) / w * horizontalField * kRadiansPerDegree,
            (y - h / 2.0) / h * verticalField * kRadiansPerDegree};
}

void CLtvideo2ctrl1::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const Angles angles = AnglesAt(at.x(), at.y());
    emit Click(angles.horizontal, angles.vertical, at.x(), at.y(), 0);
    event->accept();
}
