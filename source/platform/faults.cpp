/*
 * Keeps one process-wide table of deliberate failures, filled by the control functions and
 * consulted by platform code before it does the real step. Named faults match by exact name, file
 * faults by path suffix and mode prefix. Changes and queries take the same mutex, so they may come
 * from different threads. The file query also records the steps it is asked about.
 */
#include "platform/faults.h"
#include "platform/faults_control.h"

#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace plat {

namespace {
struct FaultTable {
    std::mutex lock;
    std::set<std::string> named;
    std::vector<std::pair<std::string, std::string>> files;  // path suffix, mode prefix
    std::string programFolder;
    bool recording = false;
    std::vector<std::pair<std::string, std::string>> steps;
};
FaultTable& Table() {
    static FaultTable* table = new FaultTable;  // outlives every global object
    return *table;
}
}  // namespace

bool FileFaultActive(const std::string& path, const char* mode) {
    FaultTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    // Noted before the match, so a step that is then made to fail is in the list too.
    if (t.recording) t.steps.emplace_back(path, mode);
    for (const auto& [suffix, modes] : t.files) {
        // The size test must come first: for a path shorter than the suffix the subtraction would
        // wrap.
        bool pathMatches = path.size() >= suffix.size() &&
                           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
        // The prefix "w" matches "wb" but not "rb".
        bool modeMatches = modes.empty() || std::strncmp(mode, modes.c_str(), modes.size()) == 0;
        if (pathMatches && modeMatches) return true;
    }
    return false;
}

bool FaultActive(const char* name) {
    FaultTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.named.count(name) != 0;
}

void InjectFault(const std::string& name) {
    FaultTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.named.insert(name);
}

void InjectFileFault(const std::string& pathSuffix, const std::string& modePrefix) {
    FaultTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.files.emplace_back(pathSuffix, modePrefix);
}

void ClearFaults() {
    FaultTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.named.clear();
    t.files.clear();
    t.programFolder.clear();
    t.recording = false;
    t.steps.clear();
}

void RecordFileSteps() {
    FaultTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.recording = true;
    t.steps.clear();
}

std::vector<std::pair<std::string, std::string>> RecordedFileSteps() {
    FaultTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    // Copied while the lock is held, so later steps do not change the caller's list.
    return t.steps;
}

void OverrideProgramFolder(const std::string& folder) {
    FaultTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.programFolder = folder;
}

std::string ProgramFolderOverride() {
    FaultTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    return t.programFolder;
}

}  // namespace plat
