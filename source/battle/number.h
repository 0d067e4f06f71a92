// The effect and damage-number popups over the battle map: hit sparks,
// damage and healing numbers, knock-out bursts, status texts, the spell-name
// picture, chained popups and falling sparkles. Positions are map pixels;
// the camera is taken off when they are drawn.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/ring.h"
#include "graphics/spritesheet.h"

// EffectType values.
enum : uint8_t {
    EFFECT_HIT = 0,  // also 2, 3, 4, 5, 12 and 37: hit sparks by character type
    EFFECT_HIT_PLAIN = 6,
    EFFECT_NUMBER = 19,
    EFFECT_SPARKLE = 20,
    EFFECT_KNOCK_OUT = 21,
    EFFECT_BURST = 22,
    EFFECT_CHAINED = 23,
    EFFECT_STATUS_FIRST = 24,  // 24 to 32: status texts
    EFFECT_STATUS_LAST = 32,
    EFFECT_MISS = 33,
    EFFECT_STATUS_TEXT = 34,
    EFFECT_SPELL_PICTURE = 35,
    EFFECT_PIL = 39,
};

// Number popups: a value above NUMBER_SHIFTED is drawn in style 1 and raised
// by (value - NUMBER_SHIFTED) / 100000 pixels; above NUMBER_HEALING (up to
// NUMBER_SHIFTED) in the healing style; otherwise as damage.
constexpr int32_t NUMBER_HEALING = 10000;
constexpr int32_t NUMBER_SHIFTED = 20000;
constexpr int NUMBER_DIGITS = 4;

// SpellPictureState values.
enum : uint8_t {
    SPELL_PICTURE_NONE = 0,
    SPELL_PICTURE_PLAYING = 1,
    SPELL_PICTURE_FINISHED = 2,
    SPELL_PICTURE_EFFECT = 3,  // set and cleared by the casting units
};

struct NumberEffect {
    NumberEffect* Next = nullptr;
    NumberEffect* Prev = nullptr;
    uint8_t Type = 0;
    double X = 0.0, Y = 0.0;  // map position
    double Speed = 0.015;     // clock units per millisecond
    int32_t Value = 0;        // by type: facing, number, follow-up, spell picture
    char Digits[NUMBER_DIGITS + 1] = {};
    uint8_t Style = 0;        // of a number: 0 damage, 1 shifted, 2 healing
    double Clock = 0.0;
    double Vx = 0.0, Vy = 0.0;  // pixels per millisecond
};

// Which sheet of CNumber::Sheets.
enum : int {
    POPUP_SHEET_ETC,
    POPUP_SHEET_EMOTION,
    POPUP_SHEET_STATUS_UP,
    POPUP_SHEET_NUMBER,
    POPUP_SHEET_SNOW,
    POPUP_SHEET_DIE,
    POPUP_SHEET_STAR,
    POPUP_SHEET_SPELL,  // the popups' own spell picture
    POPUP_SHEET_HIT,
    POPUP_SHEET_OK_MISS,
    POPUP_SHEET_PIL,
    POPUP_SHEET_COUNT,
};

class CNumber {
public:
    // The resident sheets (the spell picture is the object's own), an empty
    // list, both state bytes 0.
    CNumber();
    ~CNumber();
    CNumber(const CNumber&) = delete;
    CNumber& operator=(const CNumber&) = delete;

    void Add(double x, double y, int value, int type);
    // The spell-name picture `picture` (magic image picture + 100) at the
    // map position; a picture that cannot be loaded ends the program.
    void StartMagicSpell(double x, double y, int picture);
    void Update();
    // After the draw list; nothing while BattleRequest is 12.
    void Draw();
    void RemoveNode(NumberEffect* node);
    void Clear();

    CSpriteSheet* Sheets[POPUP_SHEET_COUNT] = {};
    std::unique_ptr<CSpriteSheet> SpellPicture;
    UnitRing<NumberEffect> Effects;  // newest first
    uint8_t ChainedPopupPending = 0;
    uint8_t SpellPictureState = SPELL_PICTURE_NONE;

private:
    void DrawEffect(const NumberEffect& effect);
};

// Clock units after which a popup of the type ends; 0 for types that never
// end by themselves.
double EffectLifetime(const NumberEffect& effect);
