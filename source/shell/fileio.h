// The one way the program reads and writes whole files. Every file read is
// untrusted: ByteReader checks each access, and a failed read leaves the
// reader in its failed state instead of reading past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads the whole file at a game path (see plat::MapPath). False when it
// cannot be opened or read, or is larger than `maxBytes`.
bool ReadFileBytes(const char* gamePath, std::vector<uint8_t>& out, size_t maxBytes = 256u << 20);

// Reads at most `maxBytes` from the start of the file; a longer file is not
// an error. False when it cannot be opened or read.
bool ReadFilePrefix(const char* gamePath, std::vector<uint8_t>& out, size_t maxBytes);

// True when the existing file may be opened for writing: it is opened for
// update and closed again without change.
bool FileWritable(const char* gamePath);

// Writes `data` to "<path>.tmp" beside the file, flushes it to the disk and
// renames it over the file, then flushes the folder: a failed write or a
// machine that stops midway never destroys the old one. False on any failure
// (the temporary file is removed; after a failed folder flush the new file
// may stand, but the write is not reported as done).
bool WriteFileReplace(const char* gamePath, std::span<const uint8_t> data);

// Little-endian field access over a byte image, bounds-checked.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    bool Ok() const { return ok_; }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return ok_ ? data_.size() - pos_ : 0; }
    size_t Size() const { return data_.size(); }
    bool Seek(size_t pos);
    bool Skip(size_t n);

    uint8_t U8();
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16();
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32();
    double F64();
    bool Bytes(void* out, size_t n);
    std::span<const uint8_t> Span(size_t n);  // empty and failed when short

private:
    bool Take(size_t n);
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Little-endian field writing into a growing image, or into a fixed one at
// given offsets.
class ByteWriter {
public:
    explicit ByteWriter(size_t reserve = 0) { bytes_.reserve(reserve); }
    void U8(uint8_t v) { bytes_.push_back(v); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void F64(double v);
    void Bytes(const void* data, size_t n);
    void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t>& Data() { return bytes_; }
    const std::vector<uint8_t>& Data() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Fixed-offset helpers for file images whose offsets are named constants.
uint16_t GetU16(std::span<const uint8_t> image, size_t offset);
uint32_t GetU32(std::span<const uint8_t> image, size_t offset);
void PutU16(std::span<uint8_t> image, size_t offset, uint16_t v);
void PutU32(std::span<uint8_t> image, size_t offset, uint32_t v);
