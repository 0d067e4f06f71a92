/*
 * Reads whole files or their beginnings into vectors, replaces files through a temporary one, and
 * converts little-endian fields to and from bytes. ByteReader's accessors go through Take, which
 * keeps the position within the data and makes a failure permanent, so a caller may read several
 * fields and test Ok once at the end. The wider writer methods are built on the narrower ones. The
 * free Get and Put helpers do no checking of their own.
 */
#include "shell/fileio.h"

#include "platform/faults.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;
}  // namespace

bool ReadFileBytes(const char* gamePath, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    File file(plat::OpenFile(gamePath, "rb"));
    if (!file) return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    long size = std::ftell(file.get());
    // ftell gives -1 on failure, so the sign is tested before the cast. The limit is applied
    // before any memory is taken for the contents.
    if (size < 0 || static_cast<unsigned long>(size) > maxBytes) return false;
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    out.resize(static_cast<size_t>(size));
    // A partial read is a failure here, and the bytes already read are dropped. An empty file
    // succeeds with an empty vector.
    if (size > 0 && std::fread(out.data(), 1, out.size(), file.get()) != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

bool ReadFilePrefix(const char* gamePath, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    File file(plat::OpenFile(gamePath, "rb"));
    if (!file) return false;
    // A short file costs what it holds, not the most it may hold; a file
    // whose size cannot be told is read up to the limit.
    size_t want = maxBytes;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) {
        long size = std::ftell(file.get());
        if (size >= 0 && static_cast<unsigned long>(size) < want) want = static_cast<size_t>(size);
        if (std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    }
    out.resize(want);
    size_t n = want ? std::fread(out.data(), 1, want, file.get()) : 0;
    if (std::ferror(file.get())) {
        out.clear();
        return false;
    }
    // Fewer bytes than asked for is no error here; the vector shrinks to what was read.
    out.resize(n);
    return true;
}

bool FileWritable(const char* gamePath) {
    std::string path = plat::MapPath(gamePath);
    // An update is a write: a test's injected write failure refuses it too.
    if (plat::FileFaultActive(path, "wb")) return false;
    // Mode r+b neither creates nor empties a file, so a missing file gives false.
    File file(plat::OpenFile(path.c_str(), "r+b"));
    return file != nullptr;
}

bool WriteFileReplace(const char* gamePath, std::span<const uint8_t> data) {
    std::string target = plat::MapPath(gamePath);
    // The same folder as the target, so the rename does not have to cross file systems.
    std::string temp = target + ".tmp";
    // A file that may not be written (a test's injected failure) is refused
    // before anything is touched.
    if (plat::FileFaultActive(target, "wb")) return false;
    FILE* raw = plat::OpenFile(temp.c_str(), "wb");
    if (!raw) return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), raw) == data.size();
    // The data is on the disk before the rename can be: after a crash of the
    // machine the name holds either the old file or the whole new one.
    ok = ok && plat::SyncFile(raw, temp.c_str());
    // fclose stands on the left so that the file is closed even after an earlier failure; its own
    // result counts because closing may still write buffered data.
    ok = std::fclose(raw) == 0 && ok;
    if (ok) ok = plat::RenameFile(temp.c_str(), target.c_str());
    if (!ok) {
        plat::RemoveFile(temp.c_str());
        return false;
    }
    // Only a rename that has reached the disk counts as written.
    size_t slash = target.rfind('/');
    // "a.dat" gives ".", "/a.dat" gives "/" and "save/a.dat" gives "save".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    return plat::SyncFolder(folder.c_str());
}

bool ByteReader::Take(size_t n) {
    // Compared with the bytes left rather than as pos_ + n, which could overflow for a huge n.
    // pos_ never exceeds the size, so the subtraction cannot wrap.
    if (!ok_ || n > data_.size() - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

bool ByteReader::Seek(size_t pos) {
    // The position just past the last byte is allowed. Seeking does not revive a reader that has
    // already failed.
    if (!ok_ || pos > data_.size()) {
        ok_ = false;
        return false;
    }
    pos_ = pos;
    return true;
}

bool ByteReader::Skip(size_t n) {
    if (!Take(n)) return false;
    pos_ += n;
    return true;
}

uint8_t ByteReader::U8() {
    // A failed read yields 0, which looks like a stored zero; only Ok tells them apart.
    if (!Take(1)) return 0;
    return data_[pos_++];
}

uint16_t ByteReader::U16() {
    if (!Take(2)) return 0;
    uint16_t v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
}

uint32_t ByteReader::U32() {
    if (!Take(4)) return 0;
    uint32_t v = GetU32(data_, pos_);
    pos_ += 4;
    return v;
}

float ByteReader::F32() {
    uint32_t bits = U32();
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

double ByteReader::F64() {
    // The low half comes first, and each half is checked separately: with 4 to 7 bytes left the
    // low half is consumed before the high half fails, so the value means nothing unless Ok holds.
    uint64_t lo = U32();
    uint64_t hi = U32();
    uint64_t bits = lo | hi << 32;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

bool ByteReader::Bytes(void* out, size_t n) {
    if (!Take(n)) {
        // The output is zeroed on failure, so the caller does not see uninitialised bytes.
        std::memset(out, 0, n);
        return false;
    }
    if (n) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
}

std::span<const uint8_t> ByteReader::Span(size_t n) {
    if (!Take(n)) return {};
    // A view into the reader's data, not a copy: it is valid only as long as the underlying bytes
    // are.
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
}

void ByteWriter::U16(uint16_t v) {
    // Low byte first: 0x1234 is written as 0x34, 0x12.
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
}

void ByteWriter::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
}

void ByteWriter::F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(static_cast<uint32_t>(bits));
    U32(static_cast<uint32_t>(bits >> 32));
}

void ByteWriter::Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

// The caller must make sure that offset + 2 is within the image.
uint16_t GetU16(std::span<const uint8_t> image, size_t offset) {
    return static_cast<uint16_t>(image[offset] | image[offset + 1] << 8);
}

uint32_t GetU32(std::span<const uint8_t> image, size_t offset) {
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would run into the sign bit. Four bytes from the offset must exist.
    return static_cast<uint32_t>(image[offset]) | static_cast<uint32_t>(image[offset + 1]) << 8 |
           static_cast<uint32_t>(image[offset + 2]) << 16 | static_cast<uint32_t>(image[offset + 3]) << 24;
}

void PutU16(std::span<uint8_t> image, size_t offset, uint16_t v) {
    image[offset] = static_cast<uint8_t>(v);
    image[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(std::span<uint8_t> image, size_t offset, uint32_t v) {
    PutU16(image, offset, static_cast<uint16_t>(v));
    PutU16(image, offset + 2, static_cast<uint16_t>(v >> 16));
}
