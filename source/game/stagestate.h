// The scenario's progress record: victory and defeat conditions, the 200
// script variables (the party list among them), stage flags, member states,
// the music to restore, the resume position with the saved script mode, and
// the saved state of the screens a script opens. Save files carry it as one
// 604-byte block; Write and Read walk one field list at the offsets below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/recordimage.h"

struct ConditionSlot {
    uint8_t Type = 0;   // CONDITION_* below; 0 an empty slot
    uint8_t Param = 0;  // character type or turn count
};

// Condition types: 1 to 4 stand in the victory slots 0 and 1, 5 and 6 in the
// defeat slots 2 and 3.
enum : uint8_t {
    CONDITION_ALL_ENEMIES = 1,
    CONDITION_DEFEAT_CHARACTER = 2,
    CONDITION_SURVIVE_TURNS = 3,
    CONDITION_REACH_AREA = 4,
    CONDITION_ALL_DOWN = 5,
    CONDITION_CHARACTER_DOWN = 6,
};

// Stage flag bits.
enum : uint8_t { STAGE_DONE = 1, STAGE_CLOSED = 2, STAGE_SEEN = 4 };
// Member states.
enum : uint8_t { MEMBER_ABSENT = 0, MEMBER_AVAILABLE = 1, MEMBER_IN_PARTY = 2 };

constexpr int SCRIPT_VARIABLES = 200;
constexpr int STAGE_COUNT = 37;   // stages 1 to 37
constexpr int MEMBER_COUNT = 11;  // member ids 1 to 11
constexpr int PARTY_SIZE = 5;

// Variables with a fixed role.
constexpr int VAR_RESULT = 0;       // choices and tests; the deciding turn of a battle
constexpr int VAR_DECIDING_SLOT = 1;
constexpr int VAR_CONDITIONS_SET = 5;
constexpr int VAR_VICTORY_KIND = 6;
constexpr int VAR_PARTY = 10;       // 10 to 14: member ids in party order, 0 empty
constexpr int VAR_ROUTE = 15;       // 16 to 45: the route inputs
constexpr int VAR_LEVEL_UPS = 25;   // onward: level-ups per party index
constexpr int VAR_REPLAY_MODE = 95; // ReplayMode

class CStageState {
public:
    static constexpr size_t SIZE = 604;
    // Offsets of the fields in the 604-byte block.
    static constexpr size_t OFF_CONDITIONS = 0;       // 4 x (u8 type, u8 parameter)
    static constexpr size_t OFF_AREA = 8;             // u8 first column, last column, first row, last row
    static constexpr size_t OFF_CONDITION_ICONS = 12; // u8 x 4
    static constexpr size_t OFF_VARIABLES = 16;       // i16 x 200
    static constexpr size_t OFF_CURRENT_STAGE = 416;  // u16
    static constexpr size_t OFF_STAGE_FLAGS = 418;    // u8 x 37, stage n at 417 + n
    static constexpr size_t OFF_REQUESTED_BGM = 455;  // u8
    static constexpr size_t OFF_RESUME_TURN = 456;    // u32
    static constexpr size_t OFF_WORLD_MAP = 460;      // u32
    static constexpr size_t OFF_WORLD_MAP_ICONS = 464;// i16 x 3
    static constexpr size_t OFF_RESUME_POSITION = 472;// u32
    static constexpr size_t OFF_SAVED_MODE = 476;     // u32
    static constexpr size_t OFF_BATTLE_REQUEST = 480; // u8
    static constexpr size_t OFF_QUEST_KIND = 483;     // u8, in a byte the block leaves free
    static constexpr size_t OFF_QUEST_CANDIDATES = 484; // u8 x 3
    static constexpr size_t OFF_VICTORY_COUNTERS = 487; // u8 x 11
    static constexpr size_t OFF_MEMBER_STATES = 498;  // u8 x 11, member m at 497 + m
    static constexpr size_t OFF_PARTY_COUNT = 512;    // u32
    static constexpr size_t OFF_NIGHT_PICTURE = 516;  // u32
    static constexpr size_t OFF_NIGHT_COUNTER = 520;  // u16
    static constexpr size_t OFF_NIGHT_SET = 522;      // i16
    static constexpr size_t OFF_NIGHT_AFTER = 524;    // i16
    static constexpr size_t OFF_NIGHT_FLAG = 528;     // u32
    static constexpr size_t OFF_NIGHT_SCRIPTS = 532;  // 3 x 16 bytes
    static constexpr size_t OFF_HUB_VIEW = 580;       // u32
    static constexpr size_t OFF_HUB_MODE = 584;       // u32
    static constexpr size_t OFF_BG_ANIM_ON = 588;     // u32
    static constexpr size_t OFF_BG_ANIM_NUMBER = 592; // u32
    static constexpr size_t OFF_WINDOW_PICTURE_ON = 596;     // u32
    static constexpr size_t OFF_WINDOW_PICTURE_NUMBER = 600; // u32

    ConditionSlot Conditions[4];  // victory 1, victory 2, defeat 1, defeat 2
    uint8_t Area[4] = {};         // cells, inclusive
    uint8_t ConditionIcons[4] = {};
    int16_t Variables[SCRIPT_VARIABLES] = {};
    uint16_t CurrentStage = 0;
    uint8_t StageFlags[STAGE_COUNT] = {};  // stage n at [n - 1]
    uint8_t RequestedBgm = 0;              // 0 none
    uint32_t ResumeTurn = 0;
    uint32_t WorldMap = 0;
    int16_t WorldMapIcons[3] = {};
    uint32_t ResumePosition = 0;  // pc at which a loaded game restarts the script
    uint32_t SavedMode = 0;       // ScriptMode, stamped by every save
    uint8_t BattleRequest = 0;
    // The quest selection's heading (0 to 3). It has no field of its own in
    // the block; the byte before the candidates carries it through a save.
    uint8_t QuestKind = 0;
    uint8_t QuestCandidates[3] = {};  // 0 ends the list
    uint8_t VictoryCounters[MEMBER_COUNT] = {};  // per party index
    uint8_t MemberStates[MEMBER_COUNT] = {};     // member m at [m - 1]
    uint32_t PartyCount = 0;
    uint32_t NightWalkPicture = 0;
    uint16_t NightWalkCounter = 0;
    int16_t NightWalkSet = 0;
    int16_t NightWalkAfter = 0;  // the script after the night walks
    uint32_t NightWalkFlag = 0;
    uint8_t NightWalkScripts[3][16] = {};
    uint32_t HubView = 0;
    uint32_t HubMode = 0;
    uint32_t BgAnimOn = 0;
    uint32_t BgAnimNumber = 0;
    uint32_t WindowPictureOn = 0;
    uint32_t WindowPictureNumber = 0;

    // keep 0: a new game; keep 1: a scene replay or the start-over save
    // (done and seen stages stay seen, the hub view stays).
    void Reset(int keep);
    // Every member with a state becomes available; the party becomes the
    // given ids in order up to the first 0.
    void SetParty(uint8_t a, uint8_t b, uint8_t c);
    // Appends to the party list; refused (with a debug line) when it is full.
    void AddMember(int16_t id);
    // Removes the first entry whose low byte is `id` and packs the list.
    void RemoveMember(uint8_t id);
    void ResetMemberStates();

    // Bounded access by stage number (1 to 37) and member id (1 to 11):
    // outside the range a read gives 0 and a write does nothing.
    uint8_t StageFlag(int stage) const;
    void SetStageFlag(int stage, uint8_t flags);
    uint8_t MemberState(int id) const;
    void SetMemberState(int id, uint8_t state);
    // The scenario of a spot position (0 to 7) on a night (0 to 2) of the
    // night walk, kept little-endian in its row; outside the rows a read
    // gives 0 and a write does nothing.
    int16_t NightWalkScenario(int night, int position) const;
    void SetNightWalkScenario(int night, int position, int16_t scenario);

    int16_t* PartyList() { return &Variables[VAR_PARTY]; }

    void Write(std::span<uint8_t, SIZE> out) const;
    void Read(std::span<const uint8_t, SIZE> in);
};

extern CStageState StageState;
// The 604-byte block's fields, walked by Write and Read.
extern const std::span<const ImageField> STAGE_STATE_FIELDS;

// Variable 95: 0 in normal play, the running scene's marker in a replay.
inline int16_t& ReplayMode() { return StageState.Variables[VAR_REPLAY_MODE]; }
