/*
 * Drives one libvlc media player through a table of library functions, with the instance, player
 * and media kept in one record. Init comes first: until it has made a player, the other calls
 * return without effect. The destructor lets go of the media, then the player, then the instance
 * both came from.
 */
#include "kestrane/drivers/totalstation/vlcplayer.h"

#include "vendor/ltvideo/vlclibrary.h"

struct VlcPlayer::Record {
    libvlc_instance_t* instance = nullptr;
    libvlc_media_player_t* player = nullptr;
    libvlc_media_t* media = nullptr;
    libvlc_event_manager_t* events = nullptr;
    void* spare = nullptr;
};

VlcPlayer::VlcPlayer() : m_record(std::make_unique<Record>()) {}

VlcPlayer::~VlcPlayer() {
    if (!m_vlc)
        return;
    // The player holds the media it plays; ours is let go first.
    if (m_record->media)
        m_vlc->releaseMedia(m_record->media);
    if (m_record->player)
        m_vlc->releasePlayer(m_record->player);
    if (m_record->instance)
        m_vlc->releaseInstance(m_record->instance);
}

bool VlcPlayer::Init(int argc, const char* const* argv) {
    if (m_record->instance)
        return true;
    m_vlc = VlcLibrary::Load();
    if (!m_vlc)
        return false;
    m_record->instance = m_vlc->newInstance(argc, argv);
    if (!m_record->instance)
        return false;
    m_record->player = m_vlc->newPlayer(m_record->instance);
    if (m_record->player)
        m_record->events = m_vlc->eventManager(m_record->player);
    // True even without a player: the instance alone decides, and a later Init returns at once
    // because the instance exists.
    return true;
}

void VlcPlayer::SetWindow(WId window) {
    if (m_vlc && m_record->player)
        m_vlc->setWindow(m_record->player, quint32(window));
}

void VlcPlayer::SetMedia(const char* location) {
    if (!m_vlc || !m_record->instance || !m_record->player)
        return;
    libvlc_media_t* media = m_vlc->newMedia(m_record->instance, location);
    if (m_record->media)
        m_vlc->releaseMedia(m_record->media);
    m_record->media = media;
    // A location that gives no media leaves the player with what it had, while the reference kept
    // here is already released.
    if (media)
        m_vlc->setMedia(m_record->player, media);
}

void VlcPlayer::Play() {
    if (m_vlc && m_record->player)
        m_vlc->play(m_record->player);
}

void VlcPlayer::Pause() {
    if (m_vlc && m_record->player)
        m_vlc->pause(m_record->player);
}

void VlcPlayer::Stop() {
    if (m_vlc && m_record->player)
        m_vlc->stop(m_record->player);
}
