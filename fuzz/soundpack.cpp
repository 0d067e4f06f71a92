// Any bytes as a sound pack: the index reader, the decoder callbacks and
// both players' opening (with the streamed player's pre-fill) must neither
// crash nor overrun, and must release all they made.
#include "fuzz_support.h"
#include "sound/oggsound.h"
#include "sound/oggstream.h"

#include "platform/platform.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string& PackPath() {
    static const std::string path = FuzzScratchFile("soundpack", ".dat");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(PackPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    for (uint32_t index : {0u, 1u, 7u}) {
        SoundPackSource source;
        if (OpenSoundPackEntry(source, PackPath().c_str(), index) == 0) std::fclose(source.File);
    }
    {
        COggSound sound;
        if (sound.Open(PackPath().c_str(), 0) == 0) sound.Release();
    }
    {
        COggStream stream;
        stream.LoopRequest = size & 1;
        if (stream.Open(PackPath().c_str(), size > 64 ? data[0] % 4 : 0) == 0) stream.Release();
    }
    if (plat::SoundBufferCount() != 0) std::abort();
    return 0;
}
