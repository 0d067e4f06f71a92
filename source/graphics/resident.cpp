/*
 * Fills a fixed set of global sheets and alpha surfaces from archive entries and releases them
 * again. LoadSystemImages walks SYSTEM_IMAGES, builds each row's archive path and passes the row
 * to LoadSpriteImage or LoadAlphaImage. Both check the entry with ReadLoadableEntry, optionally
 * make the surface anew, and let DecodeInto lock it and decode the picture. Loaded sheets are
 * noted in ResidentImages, while the alpha surfaces are found through RESIDENT_ALPHA;
 * ReleaseResidentImages needs both. The name plates are independent of this and have their own
 * create and free calls.
 */
#include "graphics/resident.h"

#include "game/tables.h"
#include "graphics/archive.h"
#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelformat.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"

#include <cstdio>
#include <list>
#include <vector>

CSpriteSheet CursorSheet, WarningSheet, SellNumberSheet, Ld1BarSheet, TileSheet, AllConditionSheet, AllSignalSheet,
    PopupSheet, Popup2Sheet, MMenuSheet, CeInfoBoxSheet, CInfoBoxSheet, TMenuSheet, MsgBoxSheet, QuitSheet,
    RestartSheet, EnviSheet, ConditionSheet, HitSheet, OkMissSheet, NumberSheet, EmotionSheet, DieSheet, SnowSheet,
    StarSheet, EtcSheet, StatusUpSheet, PilSheet, CircleSheet, ArrowSheet, NameBarSheet;
CAlphaDDS7 ShadowSurface, DialogueSurface, DialogueSurface2, DialogueSurface3, NameBarSurface;
CAlphaMask NamePlateMasks[NAME_PLATE_COUNT];

namespace {
constexpr const char* GMB = GMB_ARCHIVE;
constexpr const char* MENU = MENU_ARCHIVE;
constexpr const char* SPR = SPR_ARCHIVE;
}  // namespace

// Each row sets either the sheet or the surface, and the other pointer is null; a row with neither
// would count as a failed load. The archive number fills the %02d of the path, so {GMB, 1, 3, ...}
// reads entry 3 of .\HD\GMB01.aif. KeyX 0 is a real pixel column; only a negative KeyX leaves the
// colour key unset.
const SystemImage SYSTEM_IMAGES[SYSTEM_IMAGE_COUNT] = {
    {GMB, 0, 5, &CursorSheet, nullptr, 0, 0, 31, "Cursor.gmb"},
    {GMB, 1, 3, &WarningSheet, nullptr, 0, -1, 0, "S_Warning.gmb"},
    {GMB, 0, 60, &SellNumberSheet, nullptr, 0, 0, 0, "S_Number_Sell.gmb"},
    {MENU, 0, 1, &Ld1BarSheet, nullptr, 0, 0, 0, "ld1bar.gmb"},
    {SPR, 0, 36, &TileSheet, nullptr, 0, 0, 0, "Tile.gms"},
    {SPR, 0, 0, &AllConditionSheet, nullptr, 0, 279, 0, "allcondition.gmb"},
    {SPR, 0, 1, &AllSignalSheet, nullptr, 0, 0, 0, "allsignal.gmb"},
    {SPR, 0, 28, &PopupSheet, nullptr, 0, 44, 0, "popup.gmb"},
    {SPR, 0, 29, &Popup2Sheet, nullptr, 0, 0, 0, "popup2.gmb"},
    {SPR, 0, 21, &MMenuSheet, nullptr, 0, 0, 0, "mmenu.gmb"},
    {SPR, 0, 3, &CeInfoBoxSheet, nullptr, 0, 134, 0, "ceinfobox.gmb"},
    {SPR, 0, 5, &CInfoBoxSheet, nullptr, 0, 0, 0, "cinfobox.gmb"},
    {SPR, 0, 37, &TMenuSheet, nullptr, 0, 0, 0, "tmenu.gmb"},
    {SPR, 0, 22, &MsgBoxSheet, nullptr, 0, 0, 0, "msgbox.gmb"},
    {SPR, 0, 30, &QuitSheet, nullptr, 0, 0, 0, "quit.gmb"},
    {SPR, 0, 31, &RestartSheet, nullptr, 0, 0, 0, "restart.gmb"},
    {SPR, 0, 17, &EnviSheet, nullptr, 0, 0, 0, "envi.gmb"},
    {SPR, 0, 7, &ConditionSheet, nullptr, 0, 0, 0, "condition.gmb"},
    {SPR, 0, 19, &HitSheet, nullptr, 0, 0, 0, "hit.gms"},
    {SPR, 0, 26, &OkMissSheet, nullptr, 0, 0, 0, "okmiss.gms"},
    {SPR, 0, 25, &NumberSheet, nullptr, 0, 0, 0, "number.gms"},
    {SPR, 0, 16, &EmotionSheet, nullptr, 0, 0, 0, "emotion.gms"},
    {SPR, 0, 12, &DieSheet, nullptr, 0, 0, 0, "die.gms"},
    {SPR, 0, 33, &SnowSheet, nullptr, 0, 0, 0, "snow.gmb"},
    {SPR, 0, 34, &StarSheet, nullptr, 0, 0, 0, "star.gms"},
    {SPR, 0, 18, &EtcSheet, nullptr, 0, 0, 0, "etc.gms"},
    {SPR, 0, 35, &StatusUpSheet, nullptr, 0, 0, 0, "statusup.gms"},
    {SPR, 0, 27, &PilSheet, nullptr, 0, 0, 0, "pil.gms"},
    {SPR, 0, 6, &CircleSheet, nullptr, 0, 0, 0, "Circle.gms"},
    {SPR, 0, 2, &ArrowSheet, nullptr, 0, 0, 0, "arrow.gms"},
    {SPR, 0, 32, nullptr, &ShadowSurface, 0, -1, 0, "shadow.gmb"},
    {SPR, 0, 10, nullptr, &DialogueSurface, 0, -1, 0, "dialogue.gmb"},
    {SPR, 0, 11, nullptr, &DialogueSurface2, 0, 0, 0, "dialogue.gmb"},
    {SPR, 0, 23, &NameBarSheet, nullptr, 0, 0, 0, "namebar.gmb"},
    {SPR, 0, 38, nullptr, &DialogueSurface3, 0, -1, 0, "dialogue.gmb"},
    {SPR, 0, 39, nullptr, &NameBarSurface, 0, -1, 0, "namebar.gmb"},
};

namespace {

// Bounds the path buffers below; snprintf cuts a longer path instead of writing past the end.
constexpr size_t PATH_BUFFER = 260;

// A loaded resident sheet, kept so that shut-down can release it.
struct ResidentNode {
    // Points at the table's string literal, so the node needs no copy of its own.
    const char* PathFormat;
    int32_t Archive;
    int32_t Entry;
    // Not owned: this is the address of one of the global sheets, and dropping the node does not
    // release it.
    CSpriteSheet* Sheet;
};
std::list<ResidentNode> ResidentImages;

// Alpha surfaces get no ResidentNode, so release reaches them only through this array. A new
// surface row in SYSTEM_IMAGES needs an entry here too.
CAlphaDDS7* const RESIDENT_ALPHA[] = {&ShadowSurface, &DialogueSurface, &DialogueSurface2, &DialogueSurface3,
                                      &NameBarSurface};

uint32_t Caps(int systemMemory) { return systemMemory ? SURFACE_SYSTEM_MEMORY : SURFACE_VIDEO_MEMORY; }

}  // namespace

bool ReadLoadableEntry(const char* file, int32_t index, AifEntry& entry) {
    CAIFDecode::SetPixelFormat(DisplayPixelFormat, DrawingBpp);
    const int32_t count = CAIFDecode::GetFileCount(file);
    if (count < 1) {
        DebugPrintf(SJ("\tmcrLoadMask() : 指定ファイルが存在していないもしく不正なファイルです [ %s ]\n"), file);
        return false;
    }
    // Valid indexes run from 0 to count - 1: with 40 entries, 39 passes and 40 is refused.
    if (index < 0 || count <= index) {
        DebugPrintf(SJ("\tmcrLoadMask() : 指定インデックスが不正です [ Arc:%2d / Index:%2d ] / [ %s ]\n"), count, index,
                    file);
        return false;
    }
    return CAIFDecode::GetFileHeadder(entry, file, index) == 1;
}

int DecodeInto(const char* file, int32_t index, CDDS7& picture, const CAlphaMask* alpha, uint8_t** lockedAt) {
    uint8_t* bits = nullptr;
    int pitch = 0;
    uint32_t bpp = 0;
    // Cleared before the lock is tried, so a caller never sees a stale address after a failed
    // lock.
    if (lockedAt) *lockedAt = nullptr;
    if (!picture.LockEx(&bits, &pitch, &bpp, nullptr)) return 0;
    if (lockedAt) *lockedAt = bits;
    const DecodeTarget target{bits, pitch, picture.Width, picture.Height, bpp};
    DecodeTarget alphaTarget;
    // The alpha target is filled in only when a mask was passed and has pixel memory; callers may
    // pass null to decode the picture alone.
    if (alpha && alpha->Bits) alphaTarget = MaskTarget(alpha->Bits, alpha->Width, alpha->Height);
    const int decoded = CAIFDecode::LoadImage(file, index, &target, alphaTarget.bits ? &alphaTarget : nullptr);
    // Unlocks before the result is handed back, so a failed decode does not leave the surface
    // locked.
    picture.Unlock();
    return decoded;
}

int LoadSpriteImage(const char* fileName, int32_t index, CSpriteSheet& sheet, int create, int systemMemory) {
    char file[PATH_BUFFER];
    SjisCopy(file, sizeof file, fileName);
    AifEntry entry;
    if (!ReadLoadableEntry(file, index, entry)) return 0;
    if (create) {
        // The old surface goes before the new one exists; if creating or decoding then fails, the
        // previous picture is already lost.
        sheet.Release();
        if (!sheet.CreateSurface(entry.Width, entry.Height, Caps(systemMemory))) return 0;
    }
    // Matters when `create` is 0: the sheet must already have a surface from an earlier load.
    if (!sheet.Surface) return 0;

    CDDS7 picture;
    // The sheet's surface is only lent to `picture` for the decode. Detach comes before the result
    // is tested, so both outcomes end the loan.
    picture.Attach(sheet.Surface);
    const int decoded = DecodeInto(file, index, picture, nullptr);
    picture.Detach();
    if (!decoded) return 0;

    // An entry without a data part still succeeds; the cell table is then not touched here.
    const int32_t size = CAIFDecode::GetBinaryDataSize(file, index);
    if (size > 0) {
        std::vector<uint8_t> data(static_cast<size_t>(size), 0);
        CAIFDecode::LoadBinaryData(file, index, data.data(), size, 0);
        // A part shorter than its 4 leading bytes holds no cells.
        const int32_t cellBytes = size - static_cast<int32_t>(AIF_DATA_SKIP);
        sheet.AllocCells(cellBytes);
        // With 20 bytes of data, the 16 after the leading 4 become cells. The test also keeps
        // subspan from starting beyond the end when the part is shorter than those 4 bytes.
        if (cellBytes > 0) sheet.SetCells(std::span<const uint8_t>(data).subspan(AIF_DATA_SKIP));
    }
    return 1;
}

// Works in two steps: DecodeInto fills the picture and the alpha, then LoadAlpha fills the mask
// from the same entry. A failure in the second step returns 0 although the picture is already in
// the surface.
int LoadAlphaImage(const char* fileName, int32_t index, CAlphaDDS7& surface, int create, int systemMemory) {
    char file[PATH_BUFFER];
    SjisCopy(file, sizeof file, fileName);
    AifEntry entry;
    if (!ReadLoadableEntry(file, index, entry)) return 0;
    if (create) {
        surface.ReleaseSurface();
        if (!surface.Create(entry.Width, entry.Height, Caps(systemMemory))) return 0;
    }
    if (!surface.Surface) return 0;
    if (!DecodeInto(file, index, surface, surface.Alpha.get())) return 0;
    // No alpha data, or a mask without memory, is not an error: the mask step is skipped and the
    // load still counts as done.
    if (CAIFDecode::IsAlphaData(file, index) && surface.Mask->Bits) {
        if (!CAIFDecode::LoadAlpha(file, index, MaskTarget(surface.Mask->Bits, surface.Mask->Width,
                                                            surface.Mask->Height)))
            return 0;
    }
    return 1;
}

// Forgets the nodes without releasing their sheets, so it belongs before LoadSystemImages; called
// afterwards, it would hide the loaded sheets from ReleaseResidentImages.
void CreateResidentList() { ResidentImages.clear(); }

size_t ResidentImageCount() { return ResidentImages.size(); }

// Stops at the first failing row. Rows loaded before it stay loaded and listed until
// ReleaseResidentImages runs.
int LoadSystemImages() {
    for (const SystemImage& row : SYSTEM_IMAGES) {
        char path[PATH_BUFFER];
        std::snprintf(path, sizeof path, row.PathFormat, row.Archive);
        const int systemMemory = row.VideoMemory ? 0 : 1;
        bool loaded = false;
        if (row.Sheet) {
            loaded = LoadSpriteImage(path, row.Entry, *row.Sheet, 1, systemMemory) == 1;
            if (loaded) {
                // The key colour is taken from the picture's own pixel, so this must follow the
                // load.
                if (row.KeyX >= 0) row.Sheet->SetColorKeyFromPixel(row.KeyX, row.KeyY);
                ResidentImages.push_back({row.PathFormat, row.Archive, row.Entry, row.Sheet});
            }
        } else if (row.Surface) {
            loaded = LoadAlphaImage(path, row.Entry, *row.Surface, 1, systemMemory) == 1;
            if (loaded && row.KeyX >= 0) row.Surface->SetColorKeyFromPixel(row.KeyX, row.KeyY);
        }
        if (!loaded) {
            MessageBoxf(true, MB_STOP, SJ("Assert : パリサン"), SJ("ファイルのロードに失敗。\nfile : %s"), row.Name);
            return 0;
        }
    }
    return 1;
}

void ReleaseResidentImages() {
    // Sheets that no longer have a surface are passed over.
    for (ResidentNode& node : ResidentImages)
        if (node.Sheet->Surface) node.Sheet->Release();
    ResidentImages.clear();
    for (CAlphaDDS7* surface : RESIDENT_ALPHA) surface->ReleaseSurface();
}

void CreateNamePlates() {
    if (!GlyphFont14.BindDC(1)) return;
    for (int type = 0; type < NAME_PLATE_COUNT; ++type) {
        const char* name = CharTypeName(type);
        // A null name ends the whole run, whereas an empty one only skips its type and leaves that
        // plate as it was. Both ways still reach ReleaseDC below, which pairs with BindDC.
        if (!name) break;
        if (!*name) continue;
        TextSize size;
        GlyphFont14.Measure(&size, name);
        CAlphaMask& plate = NamePlateMasks[type];
        // The plate takes exactly the measured size, and Render gets the same size together with
        // the plate's pitch.
        plate.Create(static_cast<uint32_t>(size.Width), static_cast<uint32_t>(size.Height), 0);
        if (plate.Bits) GlyphFont14.Render(plate.Bits, size, static_cast<int32_t>(plate.Pitch()), name);
    }
    GlyphFont14.ReleaseDC();
}

// Covers the whole array, including plates that were skipped or not reached by CreateNamePlates.
void FreeNamePlates() {
    for (CAlphaMask& plate : NamePlateMasks) plate.Free();
}
