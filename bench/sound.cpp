// The streamed player against a plain vorbisfile decode of the same entry,
// and our mixer against SDL's mixing of the same buffers. After the runs a
// table gives each of ours over its peer, from the medians.
#include "builders/soundpack_builder.h"
#include "medians.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_audio.h"
#include "platform/platform.h"
#include "sound/oggstream.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t SECONDS = 60;
const char* PACK = "/tmp/palisan_bench_sound.dat";

void MakePack() {
    static bool made = false;
    if (made) return;
    std::vector<builders::ToneStep> steps;
    for (uint32_t s = 0; s < SECONDS; ++s) steps.push_back({220.0 + 20 * (s % 12), 44'100});
    builders::WriteSoundPack(PACK, {{builders::EncodeVorbis(builders::ToneSequence(steps, 2)), 0, 0}});
    made = true;
}

// Keeps the calling thread, and the threads it starts, on the processor it
// runs on, for as long as it lives.
class OneCore {
public:
    explicit OneCore(bool on) : on_(on) {
        if (!on_) return;
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() {
        if (on_) sched_setaffinity(0, sizeof before_, &before_);
    }

private:
    bool on_;
    cpu_set_t before_{};
};

// The player decodes on its own thread, woken for every chunk; the headless
// pump waits for it after every chunk. On one processor the hand-overs are
// plain switches there; on any, each wakes the thread where the scheduler
// puts it, often an idle processor with the decoder's tables out of its
// caches.
void BM_StreamedPlayer(benchmark::State& state, bool oneCore) {
    MakePack();
    headless::Reset();
    headless::ResetSound();
    plat::OpenSoundDevice();
    OneCore pin(oneCore);
    COggStream player;
    for (auto _ : state) {
        player.LoopRequest = 0;
        if (player.Open(PACK, 0) != 0 || player.Play() != 0) {
            state.SkipWithError("cannot play the entry");
            break;
        }
        uint32_t pumped = 0;
        while (player.ThreadRunning()) {
            headless::PumpSoundFrames(44'100);
            ++pumped;
        }
        player.WaitThread();
        state.counters["seconds"] = pumped;
        state.counters["chunks"] = player.ChunksPlayed;
    }
    headless::ResetSound();
    state.SetLabel("60 s stereo, decoded and mixed");
}
// Process processor time, which counts both threads.
BENCHMARK_CAPTURE(BM_StreamedPlayer, any_core, false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_StreamedPlayer, one_core, true)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_VorbisfileDecode(benchmark::State& state, bool oneCore) {
    MakePack();
    OneCore pin(oneCore);
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        SoundPackSource source;
        OggVorbis_File decoder;
        if (OpenSoundPackEntry(source, PACK, 0) != 0 || OpenPackDecoder(source, &decoder, STREAM_PACK_CALLBACKS) != 0) {
            state.SkipWithError("cannot open the entry");
            break;
        }
        int section = 0;
        long total = 0, got;
        while ((got = ov_read(&decoder, buffer.data(), 4096, 0, 2, 1, &section)) > 0) total += got;
        benchmark::DoNotOptimize(total);
        ov_clear(&decoder);
    }
    state.SetLabel("60 s stereo, ov_read alone");
}
BENCHMARK_CAPTURE(BM_VorbisfileDecode, any_core, false)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_VorbisfileDecode, one_core, true)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

constexpr uint32_t BLOCK_FRAMES = 1024;
constexpr uint32_t SOURCE_BYTES = 44'100 * 4;  // one second of stereo

std::vector<int16_t> SourceSamples(int seed) {
    std::vector<int16_t> samples(SOURCE_BYTES / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 7919 + seed * 104729) % 16000 - 8000);
    return samples;
}

void BM_OurMixer(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<plat::SoundBuffer*> buffers;
    for (int i = 0; i < count; ++i) {
        plat::SoundBuffer* b = plat::CreateSoundBuffer(SOURCE_BYTES, 2);
        std::vector<int16_t> samples = SourceSamples(i);
        void *p1, *p2;
        uint32_t n1, n2;
        plat::LockSoundBuffer(b, 0, SOURCE_BYTES, &p1, &n1, &p2, &n2);
        std::memcpy(p1, samples.data(), n1);
        plat::UnlockSoundBuffer(b, p1, n1, p2, n2);
        plat::SetSoundBufferVolume(b, -600);
        plat::PlaySoundBuffer(b, true);
        buffers.push_back(b);
    }
    std::vector<int16_t> out(BLOCK_FRAMES * 2);
    for (auto _ : state) {
        plat::MixSound(out.data(), BLOCK_FRAMES);
        benchmark::DoNotOptimize(out.data());
    }
    for (plat::SoundBuffer* b : buffers) plat::ReleaseSoundBuffer(b);
    state.SetItemsProcessed(state.iterations() * BLOCK_FRAMES * count);
}
BENCHMARK(BM_OurMixer)->Arg(1)->Arg(4)->Arg(8)->Arg(16);

// SDL's own mixing of the same data: each source block added into the
// output at the volume nearest -6 dB, with the positions advanced as ours are.
void BM_SdlMix(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::vector<int16_t>> sources;
    for (int i = 0; i < count; ++i) sources.push_back(SourceSamples(i));
    std::vector<int16_t> out(BLOCK_FRAMES * 2);
    const uint32_t blockBytes = BLOCK_FRAMES * 4;
    uint32_t position = 0;
    for (auto _ : state) {
        std::memset(out.data(), 0, blockBytes);
        uint32_t first = std::min(blockBytes, SOURCE_BYTES - position);
        for (const auto& source : sources) {
            const auto* bytes = reinterpret_cast<const Uint8*>(source.data());
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), bytes + position, AUDIO_S16LSB, first, 64);
            if (first < blockBytes)
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()) + first, bytes, AUDIO_S16LSB, blockBytes - first, 64);
        }
        position = (position + blockBytes) % SOURCE_BYTES;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * BLOCK_FRAMES * count);
}
BENCHMARK(BM_SdlMix)->Arg(1)->Arg(4)->Arg(8)->Arg(16);

}  // namespace

int main(int argc, char** argv) {
    InitializeInterleaved(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nCPU time over the peer's, from the medians (below 1: faster)\n");
    char line[96];
    for (const char* where : {"any_core", "one_core"}) {
        std::snprintf(line, sizeof line, "streamed player / ov_read loop, %s", where);
        std::printf("%-46s", line);
        std::snprintf(line, sizeof line, "BM_StreamedPlayer/%s", where);
        const std::string ours = line;
        std::snprintf(line, sizeof line, "BM_VorbisfileDecode/%s", where);
        MedianReporter::PrintRatio(reporter.Ratio(ours, line));
        std::printf("   (goal at most 1.1)\n");
    }
    for (int buffers : {1, 4, 8, 16}) {
        std::snprintf(line, sizeof line, "our mixer / SDL_MixAudioFormat, %d playing", buffers);
        std::printf("%-46s", line);
        std::snprintf(line, sizeof line, "BM_OurMixer/%d", buffers);
        const std::string ours = line;
        std::snprintf(line, sizeof line, "BM_SdlMix/%d", buffers);
        MedianReporter::PrintRatio(reporter.Ratio(ours, line));
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
