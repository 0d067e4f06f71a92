// The music room: an extra page of track buttons that play the game's
// music; clicking the playing track stops it. Twenty tracks, twenty-one once
// an ending has been seen. Its two navigation buttons lead back to the
// extra menu and on to the scene replay selection.
#pragma once

#include <cstdint>

#include "graphics/spritesheet.h"
#include "graphics/timedlerp.h"
#include "shell/input.h"
#include "shell/tasks.h"

// Both extra pages come from ".\HD\Extra00.aif"; entry 0 holds the parts
// both draw from.
constexpr const char* EXTRA_ARCHIVE = ".\\HD\\Extra%02d.aif";
constexpr int32_t EXTRA_PARTS_ENTRY = 0;
constexpr int32_t MUSIC_ROOM_PAGE_ENTRY = 1;

constexpr int MUSIC_ROOM_TRACK_COUNT = 21;
constexpr int MUSIC_ROOM_TRACKS_BEFORE_ENDING = 20;
extern const int32_t MUSIC_ROOM_TRACKS[MUSIC_ROOM_TRACK_COUNT];
// Track button i, edges inclusive.
HitRect MusicRoomTrackRect(int i);
constexpr int EXTRA_NAV_COUNT = 2;
extern const HitRect MUSIC_ROOM_NAV[EXTRA_NAV_COUNT];
extern const TaskRoutine MUSIC_ROOM_NAV_ROUTINES[EXTRA_NAV_COUNT];

struct CMusicRoom {
    CSpriteSheet Page;
    CSpriteSheet Parts;
    int32_t CurrentTrack = -1;  // the BGM number this page plays, -1 none
    int32_t TrackCount = MUSIC_ROOM_TRACKS_BEFORE_ENDING;
    CTimedLerp Marker;  // 0 to 4 over 2000 ms, again and again
    int32_t Group = -1;  // 0 track, 1 navigation, -1 none
    int32_t Hovered = -1;
};

// Null when a picture cannot be loaded.
CMusicRoom* BuildMusicRoom();
int32_t EnterMusicRoom(CTask* task);
int32_t StartMusicRoom(CTask* task);
int32_t RunMusicRoom(CTask* task);
int32_t DrawMusicRoom(CTask* task);
void ExitMusicRoom(CTask* task);
// Navigation of both extra pages: back to the extra menu, and from the
// music room on to the scene replay selection.
int32_t BackToExtraMenu(CTask* task);
// The playing marker's offset for animation frame f (0 to 3).
void MusicMarkerOffset(int frame, int& dx, int& dy);
// The button of a BGM number among the first `count` tracks, -1 for none.
int MusicRoomTrackIndex(int32_t bgm, int count);
