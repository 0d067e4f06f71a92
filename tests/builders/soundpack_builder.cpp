/*
 * Makes test audio from nothing: tones are synthesised as 16-bit PCM, encoded to Ogg Vorbis in
 * memory, and packed behind an index of sizes and offsets. A Pcm from Tone or ToneSequence goes
 * into EncodeVorbis, the resulting bytes become the stream of a SoundPackItem, and WriteSoundPack
 * builds the pack and hands it to WriteBytes. No state is kept between calls. A refused encoder
 * setup shows as an empty vector, and a failed write as false.
 */
#include "builders/soundpack_builder.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace builders {

namespace {

// Stores the value little-endian whatever the host's byte order. It overwrites, so the four bytes
// at `at` must already exist.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Copies the page at once, because header and body point into memory owned by the ogg stream,
// which later calls on the stream reuse.
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

Pcm ToneSequence(const std::vector<ToneStep>& steps, uint32_t channels, uint32_t rate, double amplitude) {
    Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    // One running phase for left and one for right, kept across steps so that a change of
    // frequency causes no jump in the wave. At 441 Hz and a rate of 44100 the left phase gains 2
    // pi / 100 per frame, a cycle every 100 frames; the right runs at 661.5 Hz. Silence adds
    // nothing, so the next tone resumes where the last one stopped.
    double phase[2] = {0, 0};
    for (const ToneStep& step : steps) {
        for (uint32_t f = 0; f < step.frames; ++f) {
            for (uint32_t c = 0; c < channels; ++c) {
                double frequency = step.frequency * (c == 1 ? 1.5 : 1.0);
                double value = step.frequency > 0 ? amplitude * std::sin(phase[c & 1]) : 0.0;
                phase[c & 1] += 2 * std::numbers::pi * frequency / rate;
                // An amplitude of 1.0 peaks at 32767, the top of int16_t; larger amplitudes do not
                // fit.
                pcm.samples.push_back(static_cast<int16_t>(std::lround(value * 32767)));
            }
        }
    }
    return pcm;
}

Pcm Tone(double frequency, uint32_t frames, uint32_t channels, uint32_t rate, double amplitude) {
    return ToneSequence({{frequency, frames}}, channels, rate, amplitude);
}

std::vector<uint8_t> EncodeVorbis(const Pcm& pcm, float quality, int serial) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Refused settings end here with an empty result; only `info` has been set up so far, so only
    // it is cleared.
    if (vorbis_encode_init_vbr(&info, static_cast<long>(pcm.channels), static_cast<long>(pcm.rate), quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    // Flushing forces the three header packets out even if their page is not full, because Vorbis
    // in Ogg needs the audio to begin on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    const uint32_t frames = pcm.Frames();
    constexpr uint32_t STEP = 1024;
    bool done = false;
    // Feeds up to 1024 frames a turn, then a zero count that tells the encoder the input has
    // ended. 2500 frames go in as 1024, 1024, 452 and 0. The loop ends on the page marked end of
    // stream, not on the last input, since the encoder holds blocks back.
    for (uint32_t at = 0; !done;) {
        uint32_t n = std::min(STEP, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The encoder wants one float array per channel, so the interleaved samples are split
            // and scaled to -1.0 up to just below 1.0.
            float** buffers = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (uint32_t f = 0; f < n; ++f)
                for (uint32_t c = 0; c < pcm.channels; ++c)
                    buffers[c][f] = pcm.samples[(size_t(at) + f) * pcm.channels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
    }
    // Torn down in reverse order of setup: the block and the encoder state refer to `info`, which
    // must therefore go last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// The index is reserved first, so out.size() is each stream's file offset at the moment before it
// is appended. Two streams of 100 and 50 bytes give a 36-byte index, offsets 36 and 136, and 186
// bytes in all.
std::vector<uint8_t> BuildSoundPack(const std::vector<SoundPackItem>& items, uint32_t version) {
    const size_t indexBytes = 4 + 16 * items.size();
    std::vector<uint8_t> out(indexBytes, 0);
    PutU32(out, 0, version);
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t at = 4 + 16 * i;
        PutU32(out, at + 0, static_cast<uint32_t>(items[i].stream.size()));
        PutU32(out, at + 4, static_cast<uint32_t>(out.size()));
        PutU32(out, at + 8, items[i].loopStart);
        PutU32(out, at + 12, items[i].sampleCount);
        out.insert(out.end(), items[i].stream.begin(), items[i].stream.end());
    }
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p(path);
    std::error_code ignored;
    // An error here is ignored because a folder that is still missing makes fopen fail.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ignored);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write, and so
    // that an error while flushing counts as failure.
    return std::fclose(file) == 0 && ok;
}

bool WriteSoundPack(const std::string& path, const std::vector<SoundPackItem>& items, uint32_t version) {
    return WriteBytes(path, BuildSoundPack(items, version));
}

}  // namespace builders
