#include "vendor/ltvideo/ltvideo2ctrl.h"

#include "framework/log.h"
#include "framework/settings.h"
#include "vendor/ltvideo/vlclibrary.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QString kSection = QStringLiteral("LTVideo");

QString Setting(const char* entry, const char* fallback) {
    return AppSettings::GetProfileString(kSection, QString::fromLatin1(entry),
                                         QString::fromLatin1(fallback));
}

double DegreesSetting(const char* entry, double fallback) {
    return AppSettings::GetValue(kSection, QString::fromLatin1(entry), fallback).toDouble();
}

} // namespace

// One playing stream.
struct CLtvideo2ctrl1::Playback {
    const VlcFunctions& vlc;
    libvlc_instance_t* instance = nullptr;
    libvlc_media_player_t* player = nullptr;

    explicit Playback(const VlcFunctions& functions) : vlc(functions) {}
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
    const bool loads = VlcLibrary::Load(&why) != nullptr;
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
    const VlcFunctions* vlc = VlcLibrary::Load(&reason);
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
    playback->player = vlc->newPlayerFromMedia(media);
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
