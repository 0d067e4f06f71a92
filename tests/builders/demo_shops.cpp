// The demo's shops: the equipment shop's and the magic shop's pages, their
// shopkeepers by tier, the catalogue's sheets (category tabs, buy and sell
// buttons, exits, the price coin) and the shopkeepers' voices.
#include "builders/demo_data.h"

#include "builders/archive_builder.h"
#include "builders/demo_paint.h"
#include "builders/soundpack_builder.h"
#include "sound/soundtables.h"

#include <algorithm>
#include <stdexcept>

namespace builders {

namespace {

constexpr uint32_t GREY = 0x808080FF;
constexpr uint32_t LINE = 0x50507AFF;

// A sheet of labelled cells, w by h, one column per label, rows: plain,
// hovered, pressed (or the current one), unavailable.
Picture LabelledCells(const std::vector<const char*>& labels, uint32_t w, uint32_t h, int rows, int size) {
    // The sheet starts as pure key colour, and the boxes are inset by one pixel on each side. That
    // keeps pixel (0, 0) in the key colour, where KeyedPng reads it, and leaves a cut-out gap
    // between neighbouring cells. Two labels at 31 by 30 with four rows make a sheet of 62 by 120.
    Picture p(w * uint32_t(labels.size()), h * uint32_t(rows), KEY);
    for (size_t c = 0; c < labels.size(); ++c)
        for (int r = 0; r < rows; ++r) {
            const uint32_t x = w * uint32_t(c), y = h * uint32_t(r);
            // Reached only by sheets with four rows; a three-row sheet simply has no unavailable
            // state.
            if (r == 3) {
                VerticalGradient(p, x + 1, y + 1, w - 2, h - 2, Rgba(0x48, 0x48, 0x48), Rgba(0x28, 0x28, 0x28));
                Frame(p, x + 1, y + 1, w - 2, h - 2, Rgba(0x60, 0x60, 0x60));
                // The height is subtracted unsigned, so `size` must not exceed `h`. A 15 pixel
                // label in a 30 pixel cell starts 7 down.
                KeyedText(p, int(x + w / 2), int(y + (h - uint32_t(size)) / 2), labels[c], size, GREY, true);
                continue;
            }
            Panel(p, x + 1, y + 1, w - 2, h - 2, r > 0);
            // Hovered and pressed cells share the lit panel, so this inner frame is what tells
            // them apart.
            if (r == 2) Frame(p, x + 3, y + 3, w - 6, h - 6, INK, 2);
            KeyedText(p, int(x + w / 2), int(y + (h - uint32_t(size)) / 2), labels[c], size, r > 0 ? INK : WHITE, true);
        }
    return p;
}

// The coin beside each price: plain, hovered, pressed, out of reach.
Picture PriceCoin() {
    Picture p(18, 60, KEY);
    const uint32_t faces[4] = {GOLD, Rgba(0xFF, 0xF4, 0xA0), Rgba(0xFF, 0x70, 0x50), Rgba(0x70, 0x70, 0x70)};
    for (int r = 0; r < 4; ++r) {
        // The dark disc is one pixel larger in radius and sits half a pixel lower than the face,
        // so the rim is 0.5 wide at the top and 1.5 at the bottom, like a shadow. It spans 15 * r
        // + 1 to 15 * r + 14 and so stays inside its own 15 pixel row, clear of the key pixel at
        // (0, 0).
        Disc(p, 9, 15 * r + 7.5, 6.5, Mix(faces[r], Rgba(0, 0, 0), 0.35));
        Disc(p, 9, 15 * r + 7, 5.5, faces[r]);
        KeyedText(p, 9, 15 * r + 1, "G", 10, Mix(faces[r], Rgba(0, 0, 0), 0.55), true);
    }
    return p;
}

// The left half both shops share: the catalogue list, the row of tabs and
// arrows, the sell price, the money.
void CatalogueHalf(Picture& p, const char* sign) {
    Panel(p, 10, 8, 240, 222);
    Text(p, 130, 14, sign, 18, GOLD, true, true);
    Text(p, 24, 40, "品名", 13, GOLD);
    Text(p, 196, 40, "価格", 13, GOLD, true);
    p.Fill(18, 56, 224, 1, GOLD);
    // Seven lines, from y 80 to 206, part the list into eight rows of 21 pixels. The last row ends
    // at 227, just inside the panel's foot at 230.
    for (int k = 1; k < 8; ++k) p.Fill(20, uint32_t(59 + 21 * k), 220, 1, LINE);
    Panel(p, 10, 236, 240, 116);
    Text(p, 22, 288, "売値", 14, GOLD);
    Text(p, 132, 288, "G", 14, GOLD);
    Panel(p, 10, 358, 240, 40);
    Text(p, 20, 370, "所持金", 16, GOLD);
    Text(p, 204, 370, "G", 16, GOLD);  // after seven money digits of 14 from x 101
}

// The description box on the right half, under the member's name plate.
void DescriptionBox(Picture& p) {
    // Both pages call this after their right-hand panel, which covers the same area and would
    // otherwise paint over the box.
    VerticalGradient(p, 290, 182, 338, 64, Rgba(0x10, 0x10, 0x28), Rgba(0x08, 0x08, 0x14));
    Frame(p, 290, 182, 338, 64, LINE);
}

void ShopBackground(Picture& p, uint32_t top, uint32_t bottom) {
    // Covers the whole page, so it has to come before anything else is drawn.
    VerticalGradient(p, 0, 0, 640, 480, top, bottom);
    // The member icons' shelf along the bottom.
    VerticalGradient(p, 0, 400, 640, 80, Mix(bottom, Rgba(0, 0, 0), 0.3), Rgba(0, 0, 0));
    p.Fill(0, 400, 640, 2, GOLD);
}

Picture EquipShopPage() {
    Picture p(640, 480);
    ShopBackground(p, Rgba(0x40, 0x2C, 0x20), Rgba(0x14, 0x0C, 0x08));
    CatalogueHalf(p, "武器と防具");
    Panel(p, 262, 8, 370, 390);
    Text(p, 482, 19, "Lv", 16, GOLD);
    Text(p, 482, 44, "素Lv", 13, GOLD);
    const char* stats[5] = {"AP", "DP", "KP", "AMP", "QP"};
    for (int i = 0; i < 5; ++i) {
        Text(p, 376, 68 + 21 * i, stats[i], 15, GOLD);
        p.Fill(372, uint32_t(86 + 21 * i), 248, 1, LINE);
    }
    DescriptionBox(p);
    const char* worn[4] = {"武器", "防具", "指輪", "指輪"};
    // Slots are 40 apart, and the fourth ends at 395, inside the panel's foot at 398. The ring
    // label appears twice because there are two ring slots.
    for (int i = 0; i < 4; ++i) {
        Text(p, 282, 255 + 40 * i, worn[i], 14, GOLD);
        Frame(p, 322, uint32_t(250 + 40 * i), 130, 25, LINE);
    }
    Text(p, 540, 250, "持ち物", 14, GOLD);
    // Six rows of 21 run from 270 to 396, level with the foot of the worn slots.
    for (int i = 0; i < 6; ++i) Frame(p, 482, uint32_t(270 + 21 * i), 112, 21, LINE);
    return p;
}

Picture MagicShopPage() {
    Picture p(640, 480);
    ShopBackground(p, Rgba(0x26, 0x1C, 0x48), Rgba(0x0A, 0x08, 0x18));
    CatalogueHalf(p, "魔法と薬");
    Panel(p, 262, 8, 370, 390);
    Text(p, 300, 50, "道具", 16, GOLD);
    // Fills the left column downwards, then the right one: c = 5 lands at x 453, y 96. The frames
    // are 162 wide, so the columns touch exactly at 453.
    for (int c = 0; c < 8; ++c) {
        const uint32_t x = c < 4 ? 291 : 453, y = uint32_t(75 + 21 * (c % 4));
        Frame(p, x, y, 162, 21, LINE);
    }
    DescriptionBox(p);
    Text(p, 300, 258, "魔法", 16, GOLD);
    // The same order with five to a column: s = 7 lands at x 463, y 321. Here 14 pixels stay free
    // between the columns.
    for (int s = 0; s < 10; ++s) {
        const uint32_t x = s < 5 ? 301 : 463, y = uint32_t(279 + 21 * (s % 5));
        Frame(p, x, y, 148, 21, LINE);
    }
    return p;
}

// The look of one keeper and the room, read by ShopkeeperPicture. `hair` also colours the hat when
// `hat` is set, and a lighter mix of it colours the beard. `trim` serves for the collar, the
// stripe down the clothes and the hat's brim. The tables below fill the fields by position, so a
// changed order here would silently swap colours there.
struct Keeper {
    uint32_t wall, floor, skin, hair, clothes, trim;
    bool beard, hat;
    const char* sign;
};

// A shop's interior with its keeper behind the counter, above the text
// window at the bottom.
Picture ShopkeeperPicture(const Keeper& k, bool magic) {
    // Painted from back to front: room, shelves, sign, body, head, counter. Later shapes cover
    // earlier ones, so moving a block changes what is visible.
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 330, k.wall, Mix(k.wall, Rgba(0, 0, 0), 0.5));
    VerticalGradient(p, 0, 330, 640, 150, k.floor, Mix(k.floor, Rgba(0, 0, 0), 0.6));
    // Shelves and their goods on both sides.
    for (int side = 0; side < 2; ++side) {
        // The shelves span 30 to 200 and 440 to 610, mirrored about the middle, and leave the
        // keeper's body at 250 to 390 free.
        const uint32_t x0 = side == 0 ? 30 : 440;
        for (int shelf = 0; shelf < 3; ++shelf) {
            const uint32_t y = uint32_t(90 + 80 * shelf);
            p.Fill(x0, y, 170, 8, Rgba(0x6A, 0x44, 0x22));
            for (int g = 0; g < 5; ++g) {
                // Five goods, 34 apart, centred 18 to 154 from the shelf's left end, so the last
                // one stays on the 170 pixel board.
                const double cx = x0 + 18 + 34 * g;
                if (magic) {
                    // The hue moves one step per bottle and one per shelf. The sum reaches 4 + 2 =
                    // 6 at most, so the mix runs from 0 to 6/7 and never reaches the pure second
                    // colour.
                    const uint32_t glass = Mix(Rgba(0x40, 0xA0, 0xF0), Rgba(0xF0, 0x50, 0xC0), (g + shelf) / 7.0);
                    Disc(p, cx, y - 14, 11, glass);
                    p.Fill(uint32_t(cx - 3), y - 34, 6, 10, Rgba(0xD0, 0xD0, 0xE0));
                } else {
                    const uint32_t steel = Mix(Rgba(0xC8, 0xD0, 0xD8), GOLD, g % 2 ? 0.0 : 0.3);
                    p.Fill(uint32_t(cx - 2), y - 60, 4, 52, steel);
                    p.Fill(uint32_t(cx - 9), y - 12, 18, 4, Rgba(0x8A, 0x60, 0x30));
                }
            }
        }
    }
    // The sign over the counter.
    Panel(p, 200, 18, 240, 40);
    Text(p, 320, 26, k.sign, 22, GOLD, true, true);
    // The keeper: body, head, hair, and a hat or a beard.
    VerticalGradient(p, 250, 170, 140, 150, k.clothes, Mix(k.clothes, Rgba(0, 0, 0), 0.5));
    p.Fill(250, 170, 140, 6, k.trim);
    p.Fill(316, 176, 8, 144, k.trim);
    // The hair has to come before the face, or it would cover it. It reaches up to y 66 and the
    // face to 84, so 18 pixels show above the forehead.
    if (!k.hat) Disc(p, 320, 118, 52, k.hair);  // the hair behind the face
    Disc(p, 320, 128, 44, k.skin);
    if (k.hat) {
        for (int row = 0; row < 70; ++row) {
            const uint32_t half = uint32_t(8 + row * 0.9);
            p.Fill(320 - half, uint32_t(20 + row), half * 2, 1, k.hair);
        }
        p.Fill(256, 90, 128, 8, k.trim);
    } else {
        for (int row = 0; row < 18; ++row) {  // the fringe
            // Each row is a little narrower than the one above: 88 pixels at the top of the face,
            // 66 at the eighteenth row.
            const uint32_t half = uint32_t(44 - row * 0.6);
            p.Fill(320 - half, uint32_t(84 + row), half * 2, 1, k.hair);
        }
    }
    Disc(p, 304, 124, 4, Rgba(0x20, 0x18, 0x10));
    Disc(p, 336, 124, 4, Rgba(0x20, 0x18, 0x10));
    p.Fill(308, 148, 24, 3, Mix(k.skin, Rgba(0x80, 0x20, 0x20), 0.5));
    if (k.beard) {
        // The beard covers y 142 to 190 and with it the mouth at 148, which is why the mouth is
        // drawn a second time.
        Disc(p, 320, 166, 24, Mix(k.hair, WHITE, 0.2));
        p.Fill(308, 148, 24, 3, Mix(k.skin, Rgba(0x80, 0x20, 0x20), 0.5));
    }
    // The counter in front.
    VerticalGradient(p, 150, 300, 340, 40, Rgba(0x8A, 0x5C, 0x30), Rgba(0x4A, 0x2C, 0x14));
    p.Fill(150, 300, 340, 3, GOLD);
    return p;
}

// Indexed by shop tier. The second and third rows share skin and hair, so the same smith appears
// in another room and other clothes.
const Keeper EQUIP_KEEPERS[3] = {
    {Rgba(0x6A, 0x4A, 0x30), Rgba(0x50, 0x38, 0x28), Rgba(0xE8, 0xC0, 0x98), Rgba(0x50, 0x30, 0x18),
     Rgba(0x70, 0x50, 0x38), Rgba(0xC0, 0x90, 0x50), true, false, "武器屋"},
    {Rgba(0x5A, 0x50, 0x48), Rgba(0x40, 0x38, 0x34), Rgba(0xE0, 0xB0, 0x88), Rgba(0x30, 0x28, 0x28),
     Rgba(0x44, 0x4C, 0x58), Rgba(0xE0, 0x70, 0x30), false, false, "鍛冶屋"},
    {Rgba(0x48, 0x3C, 0x44), Rgba(0x30, 0x28, 0x2C), Rgba(0xE0, 0xB0, 0x88), Rgba(0x30, 0x28, 0x28),
     Rgba(0x3C, 0x34, 0x44), Rgba(0xF0, 0xC0, 0x40), false, false, "鍛冶屋"},
};
// By tier again; the last two rows share skin and hair here as well, and the first is the one
// keeper with a hat.
const Keeper MAGIC_KEEPERS[3] = {
    {Rgba(0x3A, 0x30, 0x58), Rgba(0x28, 0x20, 0x38), Rgba(0xD8, 0xB8, 0xA0), Rgba(0x50, 0x28, 0x70),
     Rgba(0x48, 0x30, 0x68), Rgba(0xD0, 0xC0, 0x60), false, true, "魔法屋"},
    {Rgba(0x28, 0x34, 0x58), Rgba(0x1C, 0x24, 0x3C), Rgba(0xF0, 0xD0, 0xB8), Rgba(0xD8, 0xC8, 0x90),
     Rgba(0x28, 0x40, 0x80), Rgba(0xE0, 0xE0, 0xF0), false, false, "魔法の店"},
    {Rgba(0x1C, 0x24, 0x44), Rgba(0x14, 0x18, 0x2C), Rgba(0xF0, 0xD0, 0xB8), Rgba(0xD8, 0xC8, 0x90),
     Rgba(0x30, 0x20, 0x60), Rgba(0xF0, 0xC0, 0x40), false, false, "魔法の店"},
};

}  // namespace

// The keys are entry positions, and none of them is among those DemoTownGmb00 fills, so the two
// maps can share an archive. Full-screen pages go through Png, whereas sheets with cut-out
// surroundings need KeyedPng.
std::map<int32_t, EntrySpec> ShopGmb00Entries() {
    std::map<int32_t, EntrySpec> e;
    e[40] = Png(MagicShopPage());
    // Tiers 0 to 2 take entries 41 to 43, directly after the page. The position carries the tier,
    // so the order of MAGIC_KEEPERS matters.
    for (int tier = 0; tier < 3; ++tier) e[41 + tier] = Png(ShopkeeperPicture(MAGIC_KEEPERS[tier], true));
    e[44] = KeyedPng(LabelledCells({"術", "薬"}, 31, 30, 4, 15));
    e[49] = KeyedPng(LabelledCells({"買う", "売る"}, 62, 30, 4, 15));
    e[52] = KeyedPng(PriceCoin());
    return e;
}

std::map<int32_t, EntrySpec> ShopGmb01Entries() {
    std::map<int32_t, EntrySpec> e;
    // Three rows only: these two exits have no unavailable look.
    e[1] = KeyedPng(LabelledCells({"部隊", "町へ"}, 46, 30, 3, 14));
    e[26] = Png(EquipShopPage());
    for (int tier = 0; tier < 3; ++tier) e[27 + tier] = Png(ShopkeeperPicture(EQUIP_KEEPERS[tier], false));
    // Seven tabs of 31 pixels make a sheet 217 wide, in the same cell size as the magic shop's two
    // tabs.
    e[30] = KeyedPng(LabelledCells({"剣", "短", "斧", "弓", "杖", "鎧", "輪"}, 31, 30, 4, 15));
    return e;
}

DemoFiles DemoShopVoices() {
    // The shopkeepers' voices close the second voice pack: every entry before
    // them is a short murmur of its own.
    auto position = [](int32_t voice) {
        const auto at = std::find(VOICE_KEYS.begin(), VOICE_KEYS.end(), voice);
        // A missing voice yields -1, which fails the pack check below just as a voice from the
        // first pack does.
        return at == VOICE_KEYS.end() ? -1 : int32_t(at - VOICE_KEYS.begin());
    };
    const int32_t firstPosition = position(DEMO_SHOP_VOICES[0]);
    if (firstPosition < SOUND_ENTRIES_PER_PACK) throw std::runtime_error("the shop voices are not in the second pack");
    const std::vector<uint8_t> murmur =
        EncodeVorbis(ToneSequence({{220.0, 2'000}, {0.0, 2'000}}, 1, 44'100, 0.2), 0.1f);
    // Positions count across packs, items from this pack's start. If a pack held 100 entries and
    // the first shop voice stood at 130, there would be 30 murmurs and that voice would become
    // item 30. The murmur is encoded once and copied.
    std::vector<SoundPackItem> items(size_t(firstPosition - SOUND_ENTRIES_PER_PACK), SoundPackItem{murmur});
    for (int32_t voice : DEMO_SHOP_VOICES) {
        // The next free item must be exactly where the key table expects this voice. A gap, a
        // swapped pair or a missing voice stops the build here instead of letting a keeper speak
        // with another entry's sound.
        if (position(voice) != SOUND_ENTRIES_PER_PACK + int32_t(items.size()))
            throw std::runtime_error("the shop voices are not the last ones, in order");
        std::vector<ToneStep> steps;
        // Eight tones climb through 260, 280, 300, 320 and 340 and start over, and the voice
        // number picks the starting point: voice 13 begins at 320, then 340, then 260. Numbers
        // that differ by a multiple of 5 therefore sound alike.
        for (int i = 0; i < 8; ++i) steps.push_back({260.0 + 20 * ((voice + i) % 5), 2'500});
        items.push_back({EncodeVorbis(ToneSequence(steps, 1, 44'100, 0.3), 0.2f)});
    }
    return {{"CD/BV0001", BuildSoundPack(items)}};
}

}  // namespace builders
