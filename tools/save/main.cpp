// palisan-save: prints a save file's sections with their offsets, the save
// header, and what the reader's checks make of every node.
#include "save/savefile.h"
#include "shell/fileio.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads a save file into memory, lets ParseSave split it into sections and a SaveImage, then has
// ValidateSave judge that image and prints the findings. The output follows the same stages, so a
// file that fails early still shows what was learned up to that point. Nodes are printed after
// validation, because ValidateSave is the call that receives the map limits. Its verdict closes
// the output and sets the exit status.
void Usage(FILE* out) {
    std::fputs(
        "usage: palisan-save [--map COLUMNSxROWS] FILE\n"
        "\n"
        "Prints the sections of a save file (offset and size), its header, the\n"
        "per-field check of every unit and enemy node and the checks of the\n"
        "values it does not cover. With --map the cells of the nodes are checked\n"
        "against a battle map of that size; without it any cell is accepted.\n"
        "Exit status: 0 for a file the game would load, 1 for one it refuses,\n"
        "2 for a usage error or an unreadable file.\n",
        out);
}

// The switch has no default, so a compiler can warn when a SaveCheck value lacks a text. A value
// outside the enumeration falls through to "?".
const char* CheckText(SaveCheck check) {
    switch (check) {
        case SaveCheck::Ok: return "accepted";
        case SaveCheck::BadHeader: return "refused: the caption has no terminator";
        case SaveCheck::BadStageState: return "refused: a scenario state index is out of range";
        case SaveCheck::BadParty: return "refused: a party value is out of range";
        case SaveCheck::TooManyUnits: return "refused: more units than the node pool holds";
    }
    return "?";
}

// Bit f of the mask belongs to SAVE_MIX.Fields[f], and a set bit is a failed field: a mask of 5
// names fields 0 and 2. Bits from fields upward are not named. No line end is printed, because the
// callers add the node's fate on the same line.
void PrintMask(uint32_t mask, int fields) {
    if (mask == 0) {
        std::printf("check intact");
        return;
    }
    std::printf("check FAILED:");
    for (int f = 0; f < fields; ++f)
        if (mask & (1u << f)) std::printf(" %s", SAVE_MIX.Fields[f].Name);
}

// Serves allies and player characters, which share the UnitNode record and differ here in label
// and number of checked fields. The mask and Valid are printed as separate results, so a node with
// an intact check can still be shown as dropped.
void PrintUnits(const char* kind, const std::vector<UnitNode>& nodes, int fields) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        const UnitImage& u = nodes[i].Record;
        std::printf("  %s %zu: type %u, cell (%d, %d), level %d, HP %d/%d, MP %d/%d; ", kind, i, u[SAVE_UNIT_TYPE],
                    UnitField(u, SAVE_UNIT_COLUMN), UnitField(u, SAVE_UNIT_ROW), UnitField(u, SAVE_UNIT_LEVEL),
                    UnitField(u, SAVE_UNIT_HP), UnitField(u, SAVE_UNIT_MAX_HP), UnitField(u, SAVE_UNIT_MP),
                    UnitField(u, SAVE_UNIT_MAX_MP));
        PrintMask(nodes[i].CheckMask, fields);
        std::printf("; %s\n", nodes[i].Valid ? "loads" : "dropped");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The largest values in all places mean that no limit applies until --map narrows the columns
    // and rows.
    SaveLimits limits{INT32_MAX, INT32_MAX, SIZE_MAX};
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Usage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--map") == 0 && i + 1 < argc) {
            int columns = 0, rows = 0;
            // Both numbers must convert: "20x15" gives 2, while "20" gives 1 and is refused. The
            // range tests keep out an empty or negative map.
            if (std::sscanf(argv[++i], "%dx%d", &columns, &rows) != 2 || columns < 1 || rows < 1) {
                Usage(stderr);
                return 2;
            }
            limits.MapColumns = columns;
            limits.MapRows = rows;
        } else if (!path && argv[i][0] != '-') {
            // Only the first argument without a dash becomes the path. A second one, an unknown
            // option or a --map without a value ends in the usage error.
            path = argv[i];
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (!path) {
        Usage(stderr);
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        std::fprintf(stderr, "palisan-save: cannot read %s\n", path);
        return 2;
    }
    std::printf("%s: %zu bytes\n", path, bytes.size());
    SaveImage image;
    std::vector<SaveSection> sections;
    SaveParse parsed = ParseSave(bytes, image, &sections);
    // These two results stop the run before the section table; a truncated file goes on, so that
    // its sections are listed first.
    if (parsed == SaveParse::BadTag || parsed == SaveParse::UnusableTag) {
        std::printf("tag: %s\n", parsed == SaveParse::UnusableTag ? "unusable save (listed, never loaded)" : "not a save file");
        return 1;
    }
    std::printf("\n%8s %8s  section\n", "offset", "size");
    for (const SaveSection& s : sections) std::printf("%8zu %8zu  %s\n", s.Offset, s.Size, s.Name.c_str());
    // Tested after the table, so the sections collected before the end are still visible. The
    // image may be incomplete here, so none of its values are printed.
    if (parsed == SaveParse::Truncated) {
        std::printf("\nthe file ends early: refused\n");
        return 1;
    }

    const CSaveHeader& h = image.Header;
    std::printf("\nheader: scenario %u, turn %u, stage %d, scene %u, start-over %u\n", h.Scenario, h.BattleTurn, h.Stage,
                h.CurrentScene, h.StartOver);
    std::printf("        saved %04u-%02u-%02u %02u:%02u:%02u, camera (%g, %g)\n", h.SaveTime[0], h.SaveTime[1],
                h.SaveTime[2], h.SaveTime[3], h.SaveTime[4], h.SaveTime[5], h.CameraX, h.CameraY);
    std::printf("options: spare %u, sound effects %u, fast scroll %u, drawing surface %u\n", image.Options[0],
                image.Options[1], image.Options[2], image.Options[3]);
    std::printf("money %d (backup %d), kinds held %u, escaped allies %u, game setting %u\n", image.Party.Money,
                image.Party.BackupMoney, image.KindsHeld, image.EscapedAllies, image.GameSetting);

    // Has to come before the node lists, which print each node's Valid flag. The verdict is kept
    // for the last line.
    SaveCheck check = ValidateSave(image, limits);
    std::printf("\nnodes: %zu allies, %zu player characters, %zu enemies, %zu script actors\n", image.Allies.size(),
                image.Pcs.size(), image.Enemies.size(), image.Actors.size());
    // Allies use the same count of checked fields as the enemies below; player characters have a
    // count of their own.
    PrintUnits("ally", image.Allies, NPC_CHECKED_FIELDS);
    PrintUnits("player character", image.Pcs, CHECKED_FIELD_COUNT);
    // Enemies have their own record type and field accessor and show no MP, so PrintUnits cannot
    // take them.
    for (size_t i = 0; i < image.Enemies.size(); ++i) {
        const EnemyImage& e = image.Enemies[i].Record;
        std::printf("  enemy %zu: type %u, cell (%d, %d), level %d, HP %d/%d; ", i, e[SAVE_ENEMY_TYPE],
                    EnemyField(e, SAVE_ENEMY_COLUMN), EnemyField(e, SAVE_ENEMY_ROW), EnemyField(e, SAVE_ENEMY_LEVEL),
                    EnemyField(e, SAVE_ENEMY_HP), EnemyField(e, SAVE_ENEMY_MAX_HP));
        PrintMask(image.Enemies[i].CheckMask, NPC_CHECKED_FIELDS);
        std::printf("; %s\n", image.Enemies[i].Valid ? "loads" : "dropped");
    }
    // No check mask is printed for script actors, only whether they load.
    for (size_t i = 0; i < image.Actors.size(); ++i) {
        const ScriptActorRecord& a = image.Actors[i].Record;
        std::printf("  actor %zu: type %d, cell (%d, %d), state %u, facing %u; %s\n", i, a.Type, a.Column, a.Row,
                    a.State, a.Facing, image.Actors[i].Valid ? "loads" : "dropped");
    }
    std::printf("\nfile: %s\n", CheckText(check));
    // The status follows the verdict on the whole file, not the number of nodes printed as
    // dropped.
    return check == SaveCheck::Ok ? 0 : 1;
}
