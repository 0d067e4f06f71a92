// JPEG streams through libjpeg. Its fatal-error exit jumps back to the decode
// that started it, so a broken stream ends only that picture.
#include "graphics/imagedecode.h"

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <vector>

namespace {

// Multi-scan pictures buffer their coefficients whole; a stream asking for
// more than this fails instead.
constexpr long MAX_DECODER_MEMORY = 256L << 20;

struct JpegErrorExit {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void ErrorExit(j_common_ptr info) {
    JpegErrorExit* error = reinterpret_cast<JpegErrorExit*>(info->err);
    longjmp(error->jump, 1);
}

void QuietMessage(j_common_ptr) {}

// The stream read from the archive's file through a buffer of our own.
// libjpeg's stdio source reads 4 KB at a time, and libjpeg-turbo decodes on
// its fast path only while the buffer holds a few KB per MCU. The first read
// takes the stream's expected length where it is known, so that a whole
// picture is decoded from one buffer; reads double from there (from 64 KB
// when nothing is known) up to a cap, which bounds the memory whatever a file
// claims.
constexpr size_t FIRST_READ = 64u << 10;
constexpr size_t MIN_READ = 4u << 10;
constexpr size_t MAX_READ = 256u << 10;
struct FileSource {
    jpeg_source_mgr manager{};  // first: libjpeg sees the source through it
    FILE* file = nullptr;
    std::unique_ptr<uint8_t[]> buffer;
    size_t capacity = 0;
    size_t next = FIRST_READ;
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    auto* source = reinterpret_cast<FileSource*>(info->src);
    // libjpeg has taken every byte of the buffer when it asks for more.
    if (source->next > source->capacity) {
        source->buffer = std::make_unique_for_overwrite<uint8_t[]>(source->next);
        source->capacity = source->next;
    }
    size_t got = std::fread(source->buffer.get(), 1, source->next, source->file);
    source->next = std::min(source->next * 2, MAX_READ);
    if (got == 0) {
        // As the stdio source does: a stream cut short ends with an inserted
        // end marker, and the picture decodes as far as its data goes.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->manager.next_input_byte = source->buffer.get();
    source->manager.bytes_in_buffer = got;
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<FileSource*>(info->src);
    if (count <= 0) return;
    while (count > static_cast<long>(source->manager.bytes_in_buffer)) {
        count -= static_cast<long>(source->manager.bytes_in_buffer);
        FillInput(info);
    }
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void UseFileSource(jpeg_decompress_struct& info, FileSource& source, FILE* file, uint32_t expectedBytes) {
    source.file = file;
    if (expectedBytes) source.next = std::clamp<size_t>(expectedBytes, MIN_READ, MAX_READ);
    source.manager.init_source = InitSource;
    source.manager.fill_input_buffer = FillInput;
    source.manager.skip_input_data = SkipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = TermSource;
    info.src = &source.manager;
}

// Blue, green and red in bytes 0, 1 and 2 of 3- or 4-byte pixels.
bool StandardLayout(uint32_t bpp) {
    const PixelFormat& f = DecoderPixelFormat;
    return (bpp == 24 || bpp == 32) && DecoderBpp == bpp && f.ShiftB == 0 && f.ShiftG == 8 && f.ShiftR == 16;
}

struct JpegSession {
    jpeg_decompress_struct info{};
    JpegErrorExit error{};
    FileSource source;
    bool created = false;
    std::vector<uint8_t> row;
    ~JpegSession() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

int DecodeRows(JpegSession& s, FILE* file, const DecodeTarget& target, bool grey, uint32_t expectedBytes) {
    jpeg_create_decompress(&s.info);
    s.created = true;
    s.info.mem->max_memory_to_use = MAX_DECODER_MEMORY;
    UseFileSource(s.info, s.source, file, expectedBytes);
    jpeg_read_header(&s.info, TRUE);

    const int components = s.info.num_components;
    RowConverter convert = nullptr;
    if (grey)
        convert = CopyRow8;
    else if (components >= 0 && components < 5)
        convert = JpegConverters[components];
    if (!convert || (components != 1 && components != 3)) return 1;
    // Colour pictures come out blue, green, red; the converters expect that.
    // Where that already is the target's layout, libjpeg writes the rows in
    // place (at 32 bits its filler goes into the byte no channel uses).
    const bool inPlace = components == 3 && !grey && StandardLayout(target.bpp) &&
                         s.info.image_width <= target.width;
    if (components == 3) s.info.out_color_space = inPlace && target.bpp == 32 ? JCS_EXT_BGRX : JCS_EXT_BGR;

    if (!jpeg_start_decompress(&s.info)) return 0;
    const uint32_t width = s.info.output_width;
    const int outComponents = s.info.output_components;
    const uint32_t columns = std::min<uint32_t>(width, target.width);
    const uint32_t rows = std::min<uint32_t>(s.info.output_height, target.height);
    if (!inPlace) s.row.resize((size_t(width) * outComponents + 3) & ~size_t(3));
    while (s.info.output_scanline < rows) {
        const uint32_t y = s.info.output_scanline;
        uint8_t* destination = target.bits + static_cast<ptrdiff_t>(y) * target.pitch;
        if (inPlace) {
            JSAMPROW line = destination;
            jpeg_read_scanlines(&s.info, &line, 1);
            continue;
        }
        std::fill(s.row.begin(), s.row.end(), 0);
        JSAMPROW line = s.row.data();
        jpeg_read_scanlines(&s.info, &line, 1);
        convert(s.row.data(), outComponents * 8, static_cast<int>(columns), destination,
                static_cast<int>(target.bpp));
    }
    if (s.info.output_scanline < s.info.output_height)
        jpeg_abort_decompress(&s.info);
    else
        jpeg_finish_decompress(&s.info);
    return 1;
}

int Decode(FILE* file, const DecodeTarget& target, bool grey, uint32_t expectedBytes) {
    if (!file || !target.bits || target.bpp < 8) return 0;
    JpegSession s;
    s.info.err = jpeg_std_error(&s.error.manager);
    s.error.manager.error_exit = ErrorExit;
    s.error.manager.output_message = QuietMessage;
    if (setjmp(s.error.jump)) return 0;
    return DecodeRows(s, file, target, grey, expectedBytes);
}

}  // namespace

int CJpegLoader::LoadImage(FILE* file, const DecodeTarget& target, uint32_t expectedBytes) {
    return Decode(file, target, false, expectedBytes);
}

int CJpegLoader::LoadGrey(FILE* file, const DecodeTarget& mask, uint32_t expectedBytes) {
    return Decode(file, mask, true, expectedBytes);
}
