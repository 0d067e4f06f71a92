// The already-read message flags behind the text window's skip mode: for each
// script of READ_FLAG_SCRIPTS, one flag per byte position of its command
// code, set once the message page starting there has been shown. They live
// for the whole run and are kept in "SkipByte.bin" in the program folder.
//
// Use: ReadFlags.Select(script, pc) before a command runs (script -1 keeps
// the selected script); ReadFlags.IsRead() when a page opens;
// ReadFlags.SetRead(0) when it is done. A script missing from the table, or
// a position past its flags, is never read and never set.
#pragma once

#include <cstdint>
#include <span>

#include "shell/readflag_table.h"

// 738,608 bytes: every flag array in table order, little-endian words.
constexpr size_t READ_FLAG_FILE_SIZE = READ_FLAG_TOTAL_WORDS * 4;

class CReadFlags {
public:
    // Sets the position; a script number of 0 or more also selects that
    // script's flags (none when it is not in the table).
    void Select(int32_t script, uint32_t position);
    // count < 1: sets the flag at the position. Otherwise sets `count` flags
    // from the position on and advances the position by `count`.
    void SetRead(int32_t count);
    // Non-zero when the flag at the position is set.
    int IsRead() const;

    uint32_t Position() const { return position_; }
    void Deselect() { flags_ = {}; }

private:
    uint32_t position_ = 0;
    std::span<uint32_t> flags_;  // the selected script's words; empty when none
};

extern CReadFlags ReadFlags;

// Flag n is bit (n mod 4) of word (n div 4).
constexpr uint32_t ReadFlagWord(uint32_t n) { return n / 4; }
constexpr uint32_t ReadFlagBit(uint32_t n) { return 1u << (n % 4); }

void InitReadFlags();   // all arrays allocated, all zero
void FreeReadFlags();   // arrays released; nothing stays selected
// `folder` + "SkipByte.bin" (the folder is ".\"). Load: 1 when the file could
// be opened (a short file fills only the start). Save: 1 when written (through
// a temporary file renamed over the old one). Both 0 without InitReadFlags.
int LoadReadFlags(const char* folder);
int SaveReadFlags(const char* folder);

// Start-up: allocate, read, or create a file of zeros; 0 when both fail.
int LoadReadFlagsAtStartup();
// Shut-down: writes the file when the start-up read or created it, then
// frees the flags.
void WriteReadFlagsAtShutdown();
