// What every fuzz target shares: a failed property stops the run; inputs
// reach the readers through files in memory; what has to lie in a folder
// lies in one of the run's own under TMPDIR, removed when the run ends.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

inline void FuzzCheck(bool ok) {
    if (!ok) __builtin_trap();
}

// A file in memory that the readers open by its path, "/proc/self/fd/<n>",
// as they open any other: no disk is touched however fast the inputs come.
class MemoryFile {
public:
    explicit MemoryFile(const char* name)
        : fd_(::memfd_create(name, MFD_CLOEXEC)), path_("/proc/self/fd/" + std::to_string(fd_)) {
        if (fd_ < 0) std::abort();
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const char* Path() const { return path_.c_str(); }

    // The file holds exactly these bytes afterwards.
    void Write(const uint8_t* data, size_t size) {
        if (::ftruncate(fd_, 0) != 0) std::abort();
        for (size_t done = 0; done < size;) {
            const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<size_t>(n);
        }
    }

private:
    int fd_;
    std::string path_;
};

namespace fuzz_detail {
inline std::string& FolderPath() {
    static std::string path;
    return path;
}
inline void RemoveFolder() {
    std::error_code ignored;
    if (!FolderPath().empty()) std::filesystem::remove_all(FolderPath(), ignored);
}
}  // namespace fuzz_detail

// "<TMPDIR>/palisan-fuzz-<name>-<pid>/", made empty on the first call and
// removed when the run ends (libFuzzer ends every run with exit()).
inline const std::string& FuzzFolder(const char* name) {
    static const std::string& folder = [name]() -> const std::string& {
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("palisan-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        fuzz_detail::FolderPath() = dir.string() + "/";
        std::atexit(fuzz_detail::RemoveFolder);
        return fuzz_detail::FolderPath();
    }();
    return folder;
}

// Makes `name` (a path below the folder) stand for the memory file: readers
// that look for a fixed file name read the memory file's bytes.
inline void LinkIntoFolder(const std::string& folder, const std::string& name, const MemoryFile& file) {
    const std::filesystem::path link = std::filesystem::path(folder) / name;
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::remove(link);
    std::filesystem::create_symlink(file.Path(), link);
}
