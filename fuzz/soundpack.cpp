// Any bytes as a sound pack: the index reader, the decoder callbacks and
// both players' opening (with the streamed player's pre-fill) must neither
// crash nor overrun, and must release all they made: their sound buffers and
// the pack file each decoder owns (closed only when the decoder is cleared).
#include "fuzz_support.h"
#include "sound/oggsound.h"
#include "sound/oggstream.h"

#include "platform/platform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

size_t OpenFiles() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile pack("soundpack");
    pack.Write(data, size);
    const char* path = pack.Path();
    const size_t filesBefore = OpenFiles();

    for (uint32_t index : {0u, 1u, 7u}) {
        SoundPackSource source;
        if (OpenSoundPackEntry(source, path, index) == 0) std::fclose(source.File);
    }
    {
        COggSound sound;
        if (sound.Open(path, 0) == 0) sound.Release();
    }
    {
        COggStream stream;
        stream.LoopRequest = size & 1;
        if (stream.Open(path, size > 64 ? data[0] % 4 : 0) == 0) stream.Release();
    }
    FuzzCheck(plat::SoundBufferCount() == 0);
    FuzzCheck(OpenFiles() == filesBefore);
    return 0;
}
