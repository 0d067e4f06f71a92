/*
 * Supplies the plain functions that the shared walking, climbing and drawing steps of allies and
 * enemies rest on. A route is consumed from the end of the map's buffer: one call takes the code
 * off, another turns it into the neighbouring cell. The drawing helpers turn map positions into
 * screen positions by subtracting the camera, and choose cells and blit modes. Route, view and
 * placement functions read BattleMap directly, so a map must exist before they are called.
 */
#include "battle/npcsteps.h"

#include "battle/drawlist.h"
#include "graphics/resident.h"
#include "shell/input.h"
#include "shell/tasks.h"

namespace {

constexpr double CLIMB_RATE = 0.1;
constexpr double FAST_CLIMB_RATE = 0.3;
constexpr int GAUGE_WIDTH = 24;

}  // namespace

bool FastForwardHeld() { return KeyDown(DIK_LCONTROL) || KeyDown(DIK_RCONTROL); }
// Capped before the cast, so that a huge frame time cannot turn negative and run the timers
// backward.
int32_t FrameMs() { return static_cast<int32_t>(std::min<uint32_t>(LastFrameMs, INT32_MAX)); }

int TakeRouteCode() {
    CBack& map = *BattleMap;
    // A length beyond the buffer counts as no route, which keeps the read below within bounds.
    if (map.RouteLength == 0 || map.RouteLength > ROUTE_BUFFER_SIZE) return 0;
    return map.RouteBuffer[--map.RouteLength];
}

void StepCell(int code, int& column, int& row) {
    switch (code) {
        case ROUTE_UP: --row; break;
        case ROUTE_DOWN: ++row; break;
        case ROUTE_LEFT: --column; break;
        case ROUTE_RIGHT: ++column; break;
        default: break;
    }
}

bool OutsideView(double x, double y) {
    const CBack& map = *BattleMap;
    return x < map.CameraX || x > map.CameraX + VIEW_WIDTH || y < map.CameraY || y > map.CameraY + VIEW_HEIGHT;
}

// The rate is in pixels per millisecond: the 40 pixels of flight height take about 400 ms, or
// about 133 ms when hurried.
double ClimbRate() { return FastForwardHeld() || MouseRight != 0 ? FAST_CLIMB_RATE : CLIMB_RATE; }

const SpriteCell* SheetCell(const CSpriteSheet* sheet, int cell) {
    if (sheet == nullptr || cell < 0 || static_cast<uint32_t>(cell) >= sheet->CellCount()) return nullptr;
    return &sheet->Cells[static_cast<size_t>(cell)];
}

int GaugeGrowth(int32_t value, int32_t maximum) {
    if (maximum <= 0) return -GAUGE_WIDTH;
    const int64_t v = std::clamp<int64_t>(value, 0, maximum);
    // Half of the maximum gives 12 - 24 = -12, a full gauge 0 and an empty one -24.
    return static_cast<int>(v * GAUGE_WIDTH / maximum - GAUGE_WIDTH);
}

int BodyBlitMode(int column, int row, bool casting, bool walking) {
    if (casting) return BLIT_BLINK;
    const uint8_t translucency = BattleMap->TranslucencyTable.Get(column, row);
    // A value of 2 hides only walkers, 3 or more also units at rest.
    if (translucency >= 3 || (translucency >= 2 && walking)) return BLIT_TRANSLUCENT;
    return BLIT_PLAIN;
}

bool PlaceBody(const SpriteCell& cell, double x, double y, double height, BodyPlace& place) {
    const CBack& map = *BattleMap;
    place.left = static_cast<int>(x - cell.AnchorX - map.CameraX);
    place.top = static_cast<int>(y - cell.AnchorY - height - map.CameraY);
    place.right = place.left + cell.Width;
    place.bottom = place.top + cell.Height;
    // A box that only touches the view's edge counts as outside; the anchor fields are then left
    // unset.
    if (place.left >= VIEW_WIDTH || place.top >= VIEW_HEIGHT || place.right <= 0 || place.bottom <= 0) return false;
    place.anchorX = place.left + cell.AnchorX;
    place.anchorY = place.top + cell.AnchorY;
    return true;
}

void QueueStatusIcon(uint8_t status, double statusPhase, double x, double y, double height) {
    static constexpr int STATUS_CELLS[5] = {0, 16, 22, 28, 34};
    if (status < STATUS_POISON || status > STATUS_PETRIFIED) return;
    // The phase's whole part picks the frame: base 16 with phase 5.9 gives cell 21. The check
    // below drops a phase that leads outside cells 16 to 39.
    const int icon = static_cast<int>(statusPhase) + STATUS_CELLS[status];
    if (icon < 16 || icon > 39) return;
    const CBack& map = *BattleMap;
    const int sx = static_cast<int>(x - map.CameraX), sy = static_cast<int>(y - height - map.CameraY);
    PushDrawItem(BLIT_PLAIN, sy + 50, sx, sy, icon, &EmotionSheet);
}
