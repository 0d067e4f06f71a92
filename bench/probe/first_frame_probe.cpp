// Loaded into the real program (LD_PRELOAD) by bench/first_frame.sh: times
// the library calls that make up the way from exec to the first presented
// frame, prints them when that frame is shown and ends the process there.
// The program itself is not changed for the measurement.
//
// PALISAN_PROBE_T0: the wall clock just before exec (bash's EPOCHREALTIME).
// PALISAN_PROBE_OUT: the file the line of figures is appended to.
// PALISAN_PROBE_RENDERER: "accelerated" or "software" asks SDL for that kind
// of renderer whatever the program asks for; unset, the program chooses.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double Now() {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Start = 0;
double Loaded = 0;
char RendererName[32] = "none";

// Time spent inside each group of calls, and how many calls.
enum Group { VIDEO, WINDOW, RENDERER, FONTS, IMAGES, SOUND, PRESENT, GROUPS };
const char* const NAMES[GROUPS] = {"video", "window", "renderer", "fonts", "images", "sound", "present"};
// The program's own thread, and the others (the font configuration's).
double Spent[GROUPS], SpentBehind[GROUPS];
int Calls[GROUPS];
double FirstIn[GROUPS];  // when the main thread first entered the group and last left it
double LastOut[GROUPS];
pthread_t MainThread;
pthread_mutex_t Tally = PTHREAD_MUTEX_INITIALIZER;
thread_local int Depth[GROUPS];
thread_local double Entered[GROUPS];

void Enter(Group g) {
    if (Depth[g]++ == 0) Entered[g] = Now();
}
void Leave(Group g) {
    if (--Depth[g] != 0) return;
    const double out = Now();
    pthread_mutex_lock(&Tally);
    if (pthread_equal(pthread_self(), MainThread)) {
        if (!Calls[g]) FirstIn[g] = Entered[g];
        LastOut[g] = out;
        Spent[g] += out - Entered[g];
        ++Calls[g];
    } else {
        SpentBehind[g] += out - Entered[g];
    }
    pthread_mutex_unlock(&Tally);
}

__attribute__((constructor)) void Begin() {
    MainThread = pthread_self();
    const char* t0 = std::getenv("PALISAN_PROBE_T0");
    Loaded = Now();
    Start = t0 ? std::atof(t0) * 1e3 : Loaded;
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Report() {
    const double end = Now();
    FILE* out = nullptr;
    if (const char* path = std::getenv("PALISAN_PROBE_OUT")) out = std::fopen(path, "a");
    if (!out) out = stderr;
    // Time in each group of calls, then the stretches of the program's own
    // work between them (each less the fonts and images decoded inside it).
    std::fprintf(out, "total=%.2f loading=%.2f", end - Start, Loaded - Start);
    for (int g = 0; g < GROUPS; ++g) std::fprintf(out, " %s=%.2f", NAMES[g], Spent[g]);
    std::fprintf(out, " fonts_behind=%.2f", SpentBehind[FONTS]);
    std::fprintf(out, " to_video=%.2f renderer_to_sound=%.2f sound_to_present=%.2f font_calls=%d image_calls=%d",
                 FirstIn[VIDEO] - Loaded, FirstIn[SOUND] - LastOut[RENDERER], FirstIn[PRESENT] - LastOut[SOUND],
                 Calls[FONTS], Calls[IMAGES]);
    std::fprintf(out, " driver=%s\n", RendererName);
    std::fflush(out);
}

}  // namespace

// Wrappers with the libraries' own signatures; pointer arguments are passed
// through untouched, so opaque types need no headers.
struct Timed {
    Group g;
    explicit Timed(Group group) : g(group) { Enter(g); }
    ~Timed() { Leave(g); }
};
#define WRAP(group, ret, name, params, args)           \
    extern "C" ret name params {                       \
        static auto real = Next<ret(*) params>(#name); \
        Timed timed(group);                            \
        return real args;                              \
    }

WRAP(VIDEO, int, SDL_Init, (unsigned flags), (flags))
WRAP(WINDOW, void*, SDL_CreateWindow, (const char* t, int x, int y, int w, int h, unsigned f), (t, x, y, w, h, f))
// SDL's renderer info starts with the driver's name.
struct RendererInfo {
    const char* name;
    unsigned flags;
    unsigned textures;
    unsigned formats[16];
    int maxWidth, maxHeight;
};

extern "C" void* SDL_CreateRenderer(void* window, int index, unsigned flags) {
    static auto real = Next<void* (*)(void*, int, unsigned)>("SDL_CreateRenderer");
    static auto info = Next<int (*)(void*, RendererInfo*)>("SDL_GetRendererInfo");
    constexpr unsigned SOFTWARE = 1, ACCELERATED = 2;
    if (const char* kind = std::getenv("PALISAN_PROBE_RENDERER"))
        flags = std::strcmp(kind, "software") == 0 ? SOFTWARE : ACCELERATED;
    Timed timed(RENDERER);
    void* renderer = real(window, index, flags);
    RendererInfo about{};
    if (renderer && info && info(renderer, &about) == 0 && about.name)
        std::snprintf(RendererName, sizeof RendererName, "%s", about.name);
    return renderer;
}
WRAP(RENDERER, void*, SDL_CreateTexture, (void* rd, unsigned f, int a, int w, int h), (rd, f, a, w, h))
WRAP(FONTS, int, FcInit, (), ())
WRAP(FONTS, void*, FcFontMatch, (void* c, void* p, void* res), (c, p, res))
WRAP(FONTS, int, FcConfigSubstitute, (void* c, void* p, int k), (c, p, k))
WRAP(FONTS, int, FT_New_Face, (void* l, const char* f, long i, void* a), (l, f, i, a))
WRAP(IMAGES, void, png_read_row, (void* p, void* row, void* d), (p, row, d))
WRAP(IMAGES, void, png_read_info, (void* p, void* i), (p, i))
WRAP(IMAGES, unsigned, jpeg_read_scanlines, (void* c, void* s, unsigned n), (c, s, n))
WRAP(IMAGES, int, jpeg_read_header, (void* c, int req), (c, req))
WRAP(IMAGES, int, jpeg_start_decompress, (void* c), (c))
WRAP(SOUND, int, SDL_InitSubSystem, (unsigned flags), (flags))
WRAP(SOUND, unsigned, SDL_OpenAudioDevice, (const char* d, int c, const void* w, void* h, int a), (d, c, w, h, a))
WRAP(PRESENT, int, SDL_UpdateTexture, (void* t, const void* rc, const void* p, int pitch), (t, rc, p, pitch))
WRAP(PRESENT, int, SDL_RenderCopy, (void* rd, void* t, const void* s, const void* d), (rd, t, s, d))
WRAP(PRESENT, int, SDL_RenderClear, (void* rd), (rd))

extern "C" void SDL_RenderPresent(void* renderer) {
    static auto real = Next<void (*)(void*)>("SDL_RenderPresent");
    {
        Timed timed(PRESENT);
        real(renderer);
    }
    Report();
    _exit(0);
}
