// The hero's name entry: a small modal dialog drawn over the screen inside
// the game window, with a prompt, an edit box of at most 12 bytes of
// Shift-JIS and a button. It closes only with a valid name, one made of
// double-byte characters; there is no cancel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

class CSpriteSheet;

constexpr int NAME_LIMIT_BYTES = 12;
constexpr int NAME_CHECK_BYTES = 47;  // the most the check reads of the box
constexpr int NAME_COPY_BYTES = 13;   // the name taken into the system data, terminator included

// Layout: the dialog at (180, 295) of the screen, the rest relative to it.
constexpr plat::Rect NAME_DIALOG_RECT{180, 295, 460, 395};
constexpr plat::Rect NAME_BACKGROUND_SOURCE{0, 360, 280, 460};  // in the title's button sheet
constexpr plat::Rect NAME_EDIT_RECT{40, 48, 136, 64};
constexpr plat::Rect NAME_OK_RECT{174, 55, 240, 77};

// The name check: at least 2 bytes, and walking in steps of 2 bytes every
// byte reached is a lead byte of a double-byte character.
bool IsFullWidthName(const char* text);

// The edit box's contents: committed text and the input method's running
// composition, which counts for nothing until it is committed.
class CNameEdit {
public:
    // The start text, cut to the limit at a character boundary.
    void SetText(std::string_view sjis);
    // Appends whole characters while they fit in the limit; the rest of the
    // commit is dropped, as a full edit box drops typing. Control bytes are
    // not text and go.
    void Commit(std::string_view sjis);
    void Backspace();  // the last whole character
    void SetComposition(std::string_view sjis) { composition_.assign(sjis); }

    const std::string& Text() const { return text_; }
    const std::string& Composition() const { return composition_; }

private:
    std::string text_;
    std::string composition_;
};

// Runs the dialog modally (the window's events keep being handled, the
// dialog is drawn and presented until it closes) with the button sheet's
// background. 1 once a valid name has been stored as the hero's name in
// the system data, 0 when the window was closed meanwhile (the caller ends
// the program).
int RunNameDialog(CSpriteSheet& buttons);
