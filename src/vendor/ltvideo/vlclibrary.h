#pragma once
// The player library, libvlc: opened with QLibrary when a video window
// first needs it and bound by function name, so nothing links against it
// and the program runs where it is missing. Every video window of the
// program plays through this one loader (docs/video-control.md).
#include <QString>
#include <vlc/vlc.h>

// The library's functions that the video windows call.
struct VlcFunctions {
    decltype(&libvlc_new) newInstance = nullptr;
    decltype(&libvlc_release) releaseInstance = nullptr;
    decltype(&libvlc_media_new_location) newMedia = nullptr;
    decltype(&libvlc_media_release) releaseMedia = nullptr;
    decltype(&libvlc_media_player_new) newPlayer = nullptr;
    decltype(&libvlc_media_player_new_from_media) newPlayerFromMedia = nullptr;
    decltype(&libvlc_media_player_release) releasePlayer = nullptr;
    decltype(&libvlc_media_player_event_manager) eventManager = nullptr;
    decltype(&libvlc_media_player_set_media) setMedia = nullptr;
    decltype(&libvlc_media_player_set_xwindow) setWindow = nullptr;
    decltype(&libvlc_video_set_mouse_input) setMouseInput = nullptr;
    decltype(&libvlc_media_player_play) play = nullptr;
    decltype(&libvlc_media_player_pause) pause = nullptr;
    decltype(&libvlc_media_player_stop) stop = nullptr;
};

namespace VlcLibrary {

// The functions of the library named in the settings (section "LTVideo",
// entry "Library", "libvlc.so.5" by default), loaded on the first call and
// again when the name changes; null, with the reason, when it does not load
// or lacks one of the functions.
const VlcFunctions* Load(QString* reason = nullptr);

// A table that answers in place of the library, so that the windows' calls
// can be followed without a player; null returns to the library.
void SetStandIn(const VlcFunctions* functions);

} // namespace VlcLibrary
