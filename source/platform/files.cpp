// Paths and files, shared by both backends.
#include "platform/platform.h"
#include "platform/faults.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <vector>

namespace plat {

namespace {

// Splits at each '/' and keeps empty parts: "/a//b" gives "", "a", "", "b". MapPath relies on this
// to put every slash back where it was.
std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring ASCII case, or "".
std::string FindCaseless(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// A file system that cannot flush this kind of file says EINVAL: there is
// nothing more to wait for.
bool Synced(int result) { return result == 0 || errno == EINVAL; }

}  // namespace

std::string ProgramFolder() {
    std::string forced = ProgramFolderOverride();
    if (!forced.empty()) return forced;
    std::vector<char> buffer(PATH_MAX + 1);
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return "./";
    std::string path(buffer.data(), static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    // The slash is kept, so a file name can be appended directly.
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

bool SetCurrentFolder(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

std::string MapPath(const char* gamePath) {
    std::string path = gamePath ? gamePath : "";
    // Slashes are turned first, so that a leading ".\" is also removed by the loop below.
    for (char& c : path)
        if (c == '\\') c = '/';
    while (path.size() >= 2 && path[0] == '.' && path[1] == '/') path.erase(0, 2);
    // A path that exists as spelled wins over one differing in case, and needs no folder scan.
    if (path.empty() || Exists(path)) return path;

    std::vector<std::string> parts = SplitComponents(path);
    std::string built = path[0] == '/' ? "/" : "";
    // An absolute path splits into an empty first part; it is skipped because the root slash is
    // already in place.
    size_t first = path[0] == '/' ? 1 : 0;
    for (size_t i = first; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = built + part;
        // Only a part missing under the folders resolved so far is searched for. Without a match
        // it keeps its own spelling, so a new file can still be created: "DATA/New.sav" beside a
        // folder "data" becomes "data/New.sav".
        if (!part.empty() && part != "." && part != ".." && !Exists(candidate)) {
            std::string match = FindCaseless(built.empty() ? "." : built, part);
            if (!match.empty()) candidate = built + match;
        }
        built = candidate;
        if (i + 1 < parts.size()) built += '/';
    }
    return built;
}

FILE* OpenFile(const char* gamePath, const char* mode) {
    std::string path = MapPath(gamePath);
    if (FileFaultActive(path, mode)) {
        // Callers that look at errno see what a refused open would leave.
        errno = EACCES;
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

bool FileExists(const char* gamePath) { return Exists(MapPath(gamePath)); }

bool RemoveFile(const char* gamePath) { return std::remove(MapPath(gamePath).c_str()) == 0; }

bool RenameFile(const char* from, const char* to) {
    std::string target = MapPath(to);
    // The fault is looked up by the destination, not by the source.
    if (FileFaultActive(target, "rename")) return false;
    return std::rename(MapPath(from).c_str(), target.c_str()) == 0;
}

bool SyncFile(FILE* file, const char* gamePath) {
    // Flushing comes first: fsync covers only what has left the stdio buffer.
    if (!file || std::fflush(file) != 0) return false;
    if (FileFaultActive(MapPath(gamePath), "fsync")) return false;
    return Synced(::fsync(::fileno(file)));
}

bool SyncFolder(const char* gamePath) {
    std::string path = MapPath(gamePath);
    if (path.empty()) path = ".";
    if (FileFaultActive(path, "fsyncdir")) return false;
    // fsync needs a descriptor, and a folder can be opened only for reading.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = Synced(::fsync(fd));
    ::close(fd);
    return ok;
}

bool MakeFolder(const char* gamePath) {
    // Trailing slashes are dropped so that a fault's suffix can match the folder's name.
    std::string path = MapPath(gamePath);
    while (!path.empty() && path.back() == '/') path.pop_back();
    if (FileFaultActive(path, "mkdir")) return false;
    // A folder that is already there counts as made, so the call can be repeated.
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace plat
