/*
 * Each function appends a line naming the call to the shared list calls and returns at once, so
 * code that reaches the player through a VlcFunctions table runs its usual path with no player
 * behind it. Functions that make something return the address of a static byte as a handle. The
 * list and refusedOption are shared by the whole process and not reset here, so a test clears them
 * before it relies on them.
 */
#pragma once
// A stand-in for the player library that records each call in order and
// plays nothing: put it in the loader's place with VlcLibrary::SetStandIn.
#include "vendor/ltvideo/vlclibrary.h"

#include <QStringList>

namespace RecordingVlc {

inline QStringList calls;

// Only their addresses matter: they give non-null handles that differ by kind. Two players made
// one after the other have the same handle.
inline char instance, player, media, events;
// An option the library refuses to make an instance with, as one whose
// plug-in is not installed; empty for none.
inline QString refusedOption;

inline libvlc_instance_t* New(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLatin1(argv[i]));
    // With no arguments the join is empty and trimming leaves "new"; two arguments give "new --a
    // --b".
    calls.append((QStringLiteral("new ") + arguments.join(QLatin1Char(' '))).trimmed());
    // The call is already recorded, so a refused attempt shows in the list as well. The option
    // must equal a whole argument.
    if (!refusedOption.isEmpty() && arguments.contains(refusedOption))
        return nullptr;
    return reinterpret_cast<libvlc_instance_t*>(&instance);
}
inline void Release(libvlc_instance_t*) {
    calls.append(QStringLiteral("release"));
}
inline libvlc_media_t* NewMedia(libvlc_instance_t*, const char* location) {
    calls.append(QStringLiteral("media_new_location ") + QString::fromLocal8Bit(location));
    return reinterpret_cast<libvlc_media_t*>(&media);
}
inline void ReleaseMedia(libvlc_media_t*) {
    calls.append(QStringLiteral("media_release"));
}
inline libvlc_media_player_t* NewPlayer(libvlc_instance_t*) {
    calls.append(QStringLiteral("media_player_new"));
    return reinterpret_cast<libvlc_media_player_t*>(&player);
}
inline libvlc_media_player_t* NewPlayerFromMedia(libvlc_media_t*) {
    calls.append(QStringLiteral("media_player_new_from_media"));
    return reinterpret_cast<libvlc_media_player_t*>(&player);
}
inline void ReleasePlayer(libvlc_media_player_t*) {
    calls.append(QStringLiteral("media_player_release"));
}
inline libvlc_event_manager_t* EventManager(libvlc_media_player_t*) {
    calls.append(QStringLiteral("media_player_event_manager"));
    return reinterpret_cast<libvlc_event_manager_t*>(&events);
}
inline void SetMedia(libvlc_media_player_t*, libvlc_media_t*) {
    calls.append(QStringLiteral("media_player_set_media"));
}
inline void SetWindow(libvlc_media_player_t*, uint32_t) {
    calls.append(QStringLiteral("media_player_set_xwindow"));
}
inline void SetMouseInput(libvlc_media_player_t*, unsigned) {
    calls.append(QStringLiteral("video_set_mouse_input"));
}
inline int Play(libvlc_media_player_t*) {
    calls.append(QStringLiteral("media_player_play"));
    return 0;
}
inline void Pause(libvlc_media_player_t*) {
    calls.append(QStringLiteral("media_player_pause"));
}
inline void Stop(libvlc_media_player_t*) {
    calls.append(QStringLiteral("media_player_stop"));
}

// The entries are matched to the fields by position. Pause, Stop and ReleasePlayer have the same
// signature, so swapping them would still compile.
inline const VlcFunctions kFunctions{
    New,           Release,      NewMedia, ReleaseMedia, NewPlayer,     NewPlayerFromMedia,
    ReleasePlayer, EventManager, SetMedia, SetWindow,    SetMouseInput, Play,
    Pause,         Stop,
};

} // namespace RecordingVlc
