// Scripts assembled from text, written where the interpreter looks for them
// and run one command per call.
#pragma once

#include "builders/script_asm.h"
#include "platform/headless/headless.h"
#include "game/saveheader.h"
#include "script/interpreter.h"
#include "game/stagestate.h"
#include "shell/readflags.h"
#include "support/harness.h"

#include <string>
#include <string_view>

class ScriptTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        StageState = CStageState{};
        SaveHeader.StartOver = 0;
        ScriptContext.FreeScript();
        ScriptMode = SCRIPT_MODE_RUN;
        CurrentScriptNo = 0;
        InitReadFlags();
    }
    void TearDown() override {
        FreeReadFlags();
        ScriptContext.FreeScript();
        HeadlessTest::TearDown();
    }

    // Script 10 is in the read-flag table.
    void Load(std::string_view source, int number = 10) {
        ASSERT_TRUE(script_asm::WriteScriptFile(number, source));
        ASSERT_EQ(SwitchScript(number), 1);
    }
    int32_t Step() { return DispatchScriptCommand(&SceneTask); }
    static int16_t& Var(int n) { return StageState.Variables[n]; }
    static uint32_t Pc() { return ScriptContext.Pc; }

    // True when a debug line written since `from` contains `text`.
    static bool DebugSince(size_t from, std::string_view text) {
        const auto& lines = headless::DebugLines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return true;
        return false;
    }
};
