/*
 * Gathers processor features, folders and display depth into globals at start-up. The two checks
 * that return int give 0 when the program should not go on, after telling the player why.
 */
#include "shell/program.h"

#include "platform/platform.h"
#include "shell/diagnostics.h"
#include "shell/settings.h"
#include "shell/sjis.h"
#include "shell/window.h"

#include <cpuid.h>

uint32_t CpuFeatures = 0;
std::string ProgramFolder;
std::string VoiceFolder;

namespace {
// Bits that never describe this program's use of the processor.
constexpr uint32_t CLEARED_BITS = (1u << 25) | (1u << 26) | (1u << 30) | (1u << 31);
}  // namespace

void DetectCpuFeatures() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Fails when the processor lacks this leaf, which leaves no features set.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        CpuFeatures = 0;
        return;
    }
    CpuFeatures = edx & ~CLEARED_BITS;
#if !defined(__x86_64__) && !defined(__i386__)
    constexpr uint32_t MMX_BIT = 1u << 23;
    CpuFeatures &= ~MMX_BIT;
#endif
}

int InitPathsAndSettings() {
    ProgramFolder = plat::ProgramFolder();
    // Comes before ReadSettings, so that the settings are read with the program folder already
    // current.
    if (!plat::SetCurrentFolder(ProgramFolder)) {
        MessageBoxf(false, MB_STOP, WINDOW_TITLE, SJ("'%s' フォルダが見つかりません。"), ProgramFolder.c_str());
        return 0;
    }
    VoiceFolder = ProgramFolder + "CD/";
    ReadSettings();
    return 1;
}

int CheckColourDepth() {
    int depth = plat::DesktopDepth();
    if (depth < 0) {
        plat::ShowMessageBox(SJ("モニタの情報を取得できませんでした。\n終了します"), WINDOW_TITLE, MB_STOP, false);
        return 0;
    }
    DisplayBpp = static_cast<uint32_t>(depth);
    if (depth >= 16) return 1;
    // Set before the question is asked, so full screen is already chosen if the player says yes;
    // any other answer returns 0.
    ForcedFullScreen = 1;
    Windowed = 0;
    int answer = plat::ShowMessageBox(
        SJ("現在のカラーモードがハイカラー（16 bit）以上でない為、フルスクリーンで起動します。"), WINDOW_TITLE,
        plat::BOX_YESNO | plat::BOX_QUESTION, false);
    return answer == plat::ANSWER_YES ? 1 : 0;
}

