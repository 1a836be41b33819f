#pragma once
// The total station's live video player: one libvlc instance with one media
// player bound to a window, through the program's one player loader
// (VlcLibrary); libvlc is loaded on the first call.
#include <QString>
#include <QWidget>
#include <memory>

struct VlcFunctions;

class VlcPlayer {
public:
    VlcPlayer();
    ~VlcPlayer();
    VlcPlayer(const VlcPlayer&) = delete;
    VlcPlayer& operator=(const VlcPlayer&) = delete;

    // A libvlc instance with the arguments, its media player and the
    // player's event manager; false when the library does not load or the
    // instance cannot be made.
    bool Init(int argc, const char* const* argv);
    void SetWindow(WId window);
    // The media at the location becomes the player's; only with an instance
    // and a player.
    void SetMedia(const char* location);
    void Play();
    void Pause();
    void Stop();

private:
    struct Record;
    const VlcFunctions* m_vlc = nullptr;
    std::unique_ptr<Record> m_record;
};
