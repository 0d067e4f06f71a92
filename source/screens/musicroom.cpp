/*
 * Runs the music room as a task screen. EnterMusicRoom builds a CMusicRoom, hands it to the task
 * and waits for the fade, after which StartMusicRoom installs the run and draw routines.
 * RunMusicRoom turns the cursor into Group and Hovered, acts on clicks and steps the marker;
 * DrawMusicRoom reads those fields to paint the highlight and the marker over the prepared page.
 * Both take button positions from MusicRoomTrackRect, so hit areas and pictures stay aligned.
 * ExitMusicRoom frees the object.
 */
#include "screens/musicroom.h"

#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "screens/gamestart.h"
#include "screens/replay.h"
#include "screens/screen.h"
#include "screens/title.h"
#include "game/stagestate.h"
#include "script/background.h"
#include "shell/systemdata.h"
#include "sound/players.h"

#include <cstdio>
#include <memory>

// Indexed by button: a click reads the BGM number here, and MusicRoomTrackIndex searches the table
// the other way.
const int32_t MUSIC_ROOM_TRACKS[MUSIC_ROOM_TRACK_COUNT] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                           12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
const HitRect MUSIC_ROOM_NAV[EXTRA_NAV_COUNT] = {{271, 448, 367, 472}, {24, 448, 152, 472}};
// Parallel to MUSIC_ROOM_NAV and NAV_HIGHLIGHT: one hit test index picks from all three, so they
// must keep the same order.
const TaskRoutine MUSIC_ROOM_NAV_ROUTINES[EXTRA_NAV_COUNT] = {BackToExtraMenu, ExtraToRecollection};

namespace {

constexpr int32_t MARKER_MS = 2000;
constexpr int32_t MARKER_FRAMES = 4;
constexpr int TRACKS_PER_COLUMN = 8;
constexpr int COLUMN_LEFT[3] = {57, 243, 429};
constexpr int TRACK_TOP = 56, TRACK_STEP = 48, TRACK_W = 154, TRACK_H = 32;

constexpr plat::Rect TRACK_HIGHLIGHT{0, 104, 154, 136};
constexpr plat::Rect NAV_HIGHLIGHT[EXTRA_NAV_COUNT] = {{39, 0, 135, 24}, {0, 24, 128, 48}};
constexpr plat::Rect PLAYING_MARKER{0, 72, 16, 104};
constexpr plat::Rect LAST_TRACK_COVER{0, 196, 154, 228};
constexpr plat::Rect PAGE_LABEL{0, 252, 128, 276};
constexpr int PAGE_LABEL_X = 488, PAGE_LABEL_Y = 448;

CMusicRoom* Room(CTask* task) { return static_cast<CMusicRoom*>(task->Object); }

void Paste(CSpriteSheet& page, CSpriteSheet& parts, const plat::Rect& cell, int x, int y) {
    const plat::Rect at{x, y, x + (cell.right - cell.left), y + (cell.bottom - cell.top)};
    page.Surface->Blt(&at, parts.Surface, &cell, BLIT_WAIT);
}

// The number alone is not enough: the stream's thread must be running too, otherwise a click has
// to start the track again.
bool BgmPlaying(int32_t n) { return CurrentBgmNumber == n && BgmStream.ThreadRunning(); }

}  // namespace

// Buttons run down each column, eight to a column. Button 20 is row 4 of column 2, so its corner
// is (429, 56 + 48 * 4 = 248). With three columns, i must stay below 24.
HitRect MusicRoomTrackRect(int i) {
    const int left = COLUMN_LEFT[i / TRACKS_PER_COLUMN];
    const int top = TRACK_TOP + TRACK_STEP * (i % TRACKS_PER_COLUMN);
    return {left, top, left + TRACK_W, top + TRACK_H};
}

void MusicMarkerOffset(int frame, int& dx, int& dy) {
    static constexpr int DX[MARKER_FRAMES] = {0, 2, 0, -2};
    static constexpr int DY[MARKER_FRAMES] = {0, -2, 0, -2};
    // Wraps the marker's end value 4 back to frame 0. The mask works only while MARKER_FRAMES is a
    // power of two.
    frame &= MARKER_FRAMES - 1;
    dx = DX[frame];
    dy = DY[frame];
}

int MusicRoomTrackIndex(int32_t bgm, int count) {
    for (int i = 0; i < count && i < MUSIC_ROOM_TRACK_COUNT; ++i)
        if (MUSIC_ROOM_TRACKS[i] == bgm) return i;
    return -1;
}

// Until release() the unique_ptr owns the room, so a failed load frees what was built so far.
CMusicRoom* BuildMusicRoom() {
    auto room = std::make_unique<CMusicRoom>();
    char path[64];
    std::snprintf(path, sizeof path, EXTRA_ARCHIVE, 0);
    if (!LoadSpriteImage(path, MUSIC_ROOM_PAGE_ENTRY, room->Page, 1, 1)) return nullptr;
    if (!LoadSpriteImage(path, EXTRA_PARTS_ENTRY, room->Parts, 1, 1)) return nullptr;
    if (!room->Parts.SetColorKeyFromPixel(320, 0)) return nullptr;
    // The cover has the size of one button and is painted into the page itself, so drawing needs
    // no check of its own. The smaller TrackCount keeps the covered button out of the hit test and
    // the marker search.
    if (!SystemData.EndingSeen) {
        const HitRect last = MusicRoomTrackRect(MUSIC_ROOM_TRACK_COUNT - 1);
        Paste(room->Page, room->Parts, LAST_TRACK_COVER, last.left, last.top);
        room->TrackCount = MUSIC_ROOM_TRACKS_BEFORE_ENDING;
    } else {
        room->TrackCount = MUSIC_ROOM_TRACK_COUNT;
    }
    Paste(room->Page, room->Parts, PAGE_LABEL, PAGE_LABEL_X, PAGE_LABEL_Y);
    room->Marker.Start(MARKER_MS, 0, MARKER_FRAMES);
    // The page opens with the requested BGM as its current track, so a first click on that track's
    // button stops it.
    room->CurrentTrack = StageState.RequestedBgm;
    room->Group = -1;
    room->Hovered = -1;
    return room.release();
}

int32_t EnterMusicRoom(CTask* task) {
    CMusicRoom* room = BuildMusicRoom();
    if (!room) return 0;
    AdoptScreen(task, room, ExitMusicRoom);
    // The transition gets the address of room->Page, so the room must already belong to the task
    // and outlive the fade.
    return AwaitTransition(task, FadeBlackSheet(FADE_IN, PAGE_FADE_MS, &room->Page, nullptr), StartMusicRoom);
}

int32_t StartMusicRoom(CTask* task) {
    InstallScreenRoutines(task, RunMusicRoom, DrawMusicRoom);
    return 1;
}

int32_t RunMusicRoom(CTask* task) {
    CMusicRoom& room = *Room(task);
    const int32_t x = task->CursorX, y = task->CursorY;
    HitRect tracks[MUSIC_ROOM_TRACK_COUNT];
    for (int i = 0; i < MUSIC_ROOM_TRACK_COUNT; ++i) tracks[i] = MusicRoomTrackRect(i);
    int group = room.Group;
    int hovered = HitTestRects(tracks, room.TrackCount, x, y);
    if (hovered >= 0) {
        group = 0;
    } else {
        hovered = HitTestRects(MUSIC_ROOM_NAV, EXTRA_NAV_COUNT, x, y);
        if (hovered >= 0) group = 1;
    }
    // Indices count within a group: track 0 and navigation button 0 are both 0, so the group is
    // compared as well. Leaving a button sets Hovered to -1, and coming back sounds again.
    if (hovered >= 0 && (group != room.Group || hovered != room.Hovered)) PlayCursorSound();
    room.Group = group;
    room.Hovered = hovered;

    if (LeftClicked() && hovered >= 0) {
        PlayDecideSound();
        if (group == 1) {
            task->Routine = MUSIC_ROOM_NAV_ROUTINES[hovered];
            task->Next = nullptr;
        } else {
            const int32_t n = MUSIC_ROOM_TRACKS[hovered];
            if (n != room.CurrentTrack) {
                StageState.RequestedBgm = static_cast<uint8_t>(n);
                // A track that is already streaming is only marked as current and does not
                // restart.
                if (!BgmPlaying(n)) SetBgm(n, 1);
                room.CurrentTrack = n;
            } else {
                StopBgm();
                // With no current track, the next click on the same button takes the other branch
                // and plays it again.
                room.CurrentTrack = -1;
            }
        }
    }
    room.Marker.Advance(FrameClock.Ms);
    // Each pass lasts 2000 ms over 4 frames, 500 ms a frame, and is started anew when it ends.
    if (!room.Marker.Running()) room.Marker.Start(MARKER_MS, 0, MARKER_FRAMES);
    return 1;
}

int32_t DrawMusicRoom(CTask* task) {
    auto* room = static_cast<CMusicRoom*>(task->Object);
    if (!room) return 1;
    room->Page.Blit(BLIT_PLAIN, {0, 0, static_cast<int32_t>(room->Page.Width), static_cast<int32_t>(room->Page.Height)},
                    {0, 0, 0, 0});
    if (room->Hovered >= 0 && room->Group == 0) {
        const HitRect r = MusicRoomTrackRect(room->Hovered);
        room->Parts.Blit(BLIT_PLAIN, TRACK_HIGHLIGHT, {r.left, r.top, 0, 0});
    } else if (room->Hovered >= 0 && room->Group == 1 && room->Hovered < EXTRA_NAV_COUNT) {
        const HitRect& r = MUSIC_ROOM_NAV[room->Hovered];
        room->Parts.Blit(BLIT_PLAIN, NAV_HIGHLIGHT[room->Hovered], {r.left, r.top, 0, 0});
    }
    // Only a track of the room's own list has a button to mark.
    const int playing = MusicRoomTrackIndex(room->CurrentTrack, room->TrackCount);
    if (playing >= 0 && room->CurrentTrack != TITLE_BGM) {
        int dx = 0, dy = 0;
        MusicMarkerOffset(room->Marker.Integer(), dx, dy);
        const HitRect r = MusicRoomTrackRect(playing);
        // For button 0 at (57, 56), frame 0 puts the marker at (37, 58) and frame 1 at (39, 56).
        room->Parts.Blit(BLIT_PLAIN, PLAYING_MARKER, {r.left - 20 + dx, r.top + 2 + dy, 0, 0});
    }
    return 1;
}

void ExitMusicRoom(CTask* task) {
    auto* room = static_cast<CMusicRoom*>(task->Object);
    if (!room) return;
    // The draw task may hold the same pointer; it is cleared before the delete so that drawing
    // cannot reach a freed room.
    if (DrawTask.Object == room) DrawTask.Object = nullptr;
    delete room;
    task->Object = nullptr;
    task->Exit = nullptr;
}

int32_t BackToExtraMenu(CTask* task) { return LeaveScreen(task, PAGE_FADE_MS, EnterExtraMenu); }
