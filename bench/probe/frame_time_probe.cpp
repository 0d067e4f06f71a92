// Loaded into the real program (LD_PRELOAD) by bench/play_figures.sh: from
// the first present after SIGUSR1 on, it notes for each of the next frames
// the time from one present to the next and the part of it spent in
// SDL_Delay (the frame loop's pause), and writes them, one frame a line in
// ms, once it has them all. The program itself is not changed.
//
// PALISAN_PROBE_OUT: the file the lines are written to.
// PALISAN_PROBE_FRAMES: how many frames (1000 unless given).
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::atomic<bool> StartAsked{false};
bool Recording = false, Done = false;
double LastPresent = 0, Paused = 0;
size_t Wanted = 1000;
struct FrameTime {
    double interval, paused;
};
std::vector<FrameTime> Frames;

void AskStart(int) { StartAsked = true; }
pthread_t MainThread;

__attribute__((constructor)) void Begin() {
    MainThread = pthread_self();
    if (const char* n = std::getenv("PALISAN_PROBE_FRAMES")) Wanted = std::strtoul(n, nullptr, 10);
    if (Wanted == 0) Wanted = 1;
    Frames.reserve(Wanted);
    struct sigaction action {};
    action.sa_handler = AskStart;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}

void Write() {
    const char* path = std::getenv("PALISAN_PROBE_OUT");
    FILE* out = path ? std::fopen(path, "w") : nullptr;
    if (!out) out = stderr;
    for (const FrameTime& f : Frames) std::fprintf(out, "%.3f %.3f\n", f.interval, f.paused);
    if (out != stderr) std::fclose(out);
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void SDL_Delay(unsigned ms) {
    static auto real = Next<void (*)(unsigned)>("SDL_Delay");
    const double in = Now();
    real(ms);
    // Only the frame loop's own pause, not another thread's.
    if (pthread_equal(pthread_self(), MainThread)) Paused += Now() - in;
}

extern "C" void SDL_RenderPresent(void* renderer) {
    static auto real = Next<void (*)(void*)>("SDL_RenderPresent");
    real(renderer);
    const double now = Now();
    if (Recording) {
        Frames.push_back({now - LastPresent, Paused});
        if (Frames.size() >= Wanted) {
            Recording = false;
            Done = true;
            Write();
        }
    } else if (!Done && StartAsked) {
        Recording = true;
    }
    LastPresent = now;
    Paused = 0;
}
