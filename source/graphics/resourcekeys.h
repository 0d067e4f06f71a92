// Numbered resources: ascending tables of the valid numbers of each kind of
// picture. A number's position in its table picks the archive (position / 64)
// and the entry in it (position % 64).
#pragma once

#include <cstdint>
#include <span>

// Position of `key` in the ascending `table`, or -1. The probe order is fixed:
// where a number occurs more than once, the position it reaches first wins.
int32_t BinarySearchKey(const int32_t* table, int32_t count, int32_t key);
inline int32_t BinarySearchKey(std::span<const int32_t> table, int32_t key) {
    return BinarySearchKey(table.data(), static_cast<int32_t>(table.size()), key);
}

constexpr int32_t ENTRIES_PER_ARCHIVE = 64;

extern const std::span<const int32_t> BUSTUP_KEYS;
extern const std::span<const int32_t> FACE_KEYS;
extern const std::span<const int32_t> CHAR_KEYS;
extern const std::span<const int32_t> SCRIPT_IMAGE_KEYS;
extern const std::span<const int32_t> MAGIC_KEYS;
extern const std::span<const int32_t> MAGICSIM_KEYS;
extern const std::span<const int32_t> BACKGRD_KEYS;
extern const std::span<const int32_t> BGANI_KEYS;
