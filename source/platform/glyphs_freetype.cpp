// Glyph outlines from FreeType, faces found through fontconfig.
#include "platform/glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace plat {

namespace {

// Not owned: nothing here deletes it, so an injected source must live until it is replaced. Null
// selects the system's fonts.
GlyphSource* Injected = nullptr;

// The program's face names to the families of the Japanese font packages.
std::string FamilyFor(const std::string& face) {
    bool mincho = face.find("明朝") != std::string::npos || face.find("Mincho") != std::string::npos;
    // A full-width Ｐ anywhere, or a P after a space, marks the proportional kind: a name ending in
    // " PGothic" gives IPAPGothic, one ending in " Gothic" gives IPAGothic.
    bool proportional = face.find("Ｐ") != std::string::npos || face.find(" P") != std::string::npos;
    if (mincho) return proportional ? "IPAPMincho" : "IPAMincho";
    if (face.find("ゴシック") != std::string::npos || face.find("Gothic") != std::string::npos)
        return proportional ? "IPAPGothic" : "IPAGothic";
    // Any other name goes to fontconfig as it is.
    return face;
}

// The file of the best face for a family, preferring one that covers Japanese.
std::string FindFontFile(const std::string& family, bool mincho) {
    if (!FcInit()) return {};
    std::string found;
    // Runs one query and fills the result only when the font is accepted. fontconfig answers an
    // unknown family with its nearest font instead of failing, so the language check is what
    // rejects an unsuitable substitute.
    auto match = [&](const char* fam, bool requireJapanese) {
        FcPattern* pattern = FcPatternCreate();
        if (fam) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam));
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        // Both substitutions have to be applied before FcFontMatch, first the configured rules,
        // then the defaults for what is still unset.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* font = FcFontMatch(nullptr, pattern, &result);
        bool ok = false;
        if (font) {
            FcChar8* file = nullptr;
            FcLangSet* fontLangs = nullptr;
            bool japanese = FcPatternGetLangSet(font, FC_LANG, 0, &fontLangs) == FcResultMatch &&
                            FcLangSetHasLang(fontLangs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
            if ((japanese || !requireJapanese) && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
                // The string belongs to the font pattern, so it is copied before the pattern is
                // destroyed.
                found = reinterpret_cast<const char*>(file);
                ok = true;
            }
            FcPatternDestroy(font);
        }
        FcLangSetDestroy(langs);
        FcPatternDestroy(pattern);
        return ok;
    };
    // From the closest wish to the loosest: the family itself, the plain family of the same kind,
    // any Japanese face, and last whatever font comes nearest to the family. The result stays
    // empty if even that fails.
    if (match(family.c_str(), true)) return found;
    if (match(mincho ? "IPAMincho" : "IPAGothic", true)) return found;
    if (match(nullptr, true)) return found;
    match(family.c_str(), false);
    return found;
}

// Guards the shared library object, which FreeType requires when faces are created or released. It
// does not cover a face's own glyph cache, so one face must not be used from two threads at once.
std::mutex LibraryLock;
FT_Library Library = nullptr;

class FreeTypeFace : public GlyphFace {
public:
    FreeTypeFace(FT_Face face, int height, int weight) : face_(face), height_(height) {
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(height));
        // The cell is the requested height, shared between ascent and
        // descent as the face's own proportions have them.
        double asc = face_->ascender, desc = -face_->descender;
        // Without usable metrics the whole cell lies above the baseline.
        if (asc + desc <= 0) asc = face_->units_per_EM, desc = 0;
        // FreeType gives the descender as a negative number, hence the sign change above. With
        // height 16, ascender 880 and descender -120 this is 16 * 880 / 1000, rounded to 14.
        ascent_ = static_cast<int>(std::lround(height * asc / (asc + desc)));
        // Faces come in one weight: heavier ones are emboldened, which keeps
        // the advances.
        if (weight >= 700) embolden_ = height * 64 / 16;
        else if (weight >= 600) embolden_ = height * 64 / 28;
    }
    ~FreeTypeFace() override {
        std::lock_guard<std::mutex> lock(LibraryLock);
        FT_Done_Face(face_);
    }
    int Ascent() const override { return ascent_; }
    int TextHeight() const override { return height_; }

    bool Glyph(char32_t code, int levels, GlyphBox& box, std::vector<uint8_t>* bitmap) override {
        // Text is measured before it is drawn and repeats its characters:
        // each glyph is rendered once and kept, up to a bound.
        const uint64_t key = uint64_t(code) << 8 | uint64_t(levels & 0xFF);
        if (auto kept = cache_.find(key); kept != cache_.end()) {
            box = kept->second.box;
            if (bitmap) *bitmap = kept->second.bitmap;
            return true;
        }
        // Rendered in full even when only the box is wanted, so the drawing call that follows a
        // measurement finds the bitmap in the cache.
        std::vector<uint8_t> rendered;
        if (!RenderGlyph(code, levels, box, rendered)) return false;
        // Nothing is evicted: once the cache is full, further glyphs are rendered anew at each
        // call.
        if (cache_.size() < MAX_KEPT_GLYPHS) cache_.emplace(key, Kept{box, rendered});
        if (bitmap) *bitmap = std::move(rendered);
        return true;
    }

private:
    static constexpr size_t MAX_KEPT_GLYPHS = 2048;
    struct Kept {
        GlyphBox box;
        std::vector<uint8_t> bitmap;
    };

    bool RenderGlyph(char32_t code, int levels, GlyphBox& box, std::vector<uint8_t>& out) {
        // A character the face lacks gives index 0, so the face's missing-glyph shape is drawn and
        // the call still succeeds.
        FT_UInt index = FT_Get_Char_Index(face_, code);
        // Embedded bitmaps are refused because only an outline can be emboldened.
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
        FT_GlyphSlot slot = face_->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && embolden_ > 0)
            FT_Outline_EmboldenXY(&slot->outline, embolden_, 0);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
        const FT_Bitmap& bm = slot->bitmap;
        // The advance is in 64ths of a pixel and is rounded to the nearest: 1000 becomes 1032 >>
        // 6, which is 16.
        box.CellIncX = static_cast<int>((slot->advance.x + 32) >> 6);
        box.BlackBoxX = static_cast<int>(bm.width);
        box.BlackBoxY = static_cast<int>(bm.rows);
        box.OriginX = slot->bitmap_left;
        box.OriginY = slot->bitmap_top;
        out.clear();
        // The box is already filled in, so a space still moves the pen.
        if (bm.width == 0 || bm.rows == 0) return true;
        // Rounds the row up to a multiple of 4 bytes: width 13 gives 16, and 16 stays 16.
        const int pitch = (box.BlackBoxX + 3) & ~3;
        out.assign(static_cast<size_t>(pitch) * bm.rows, 0);
        for (unsigned y = 0; y < bm.rows; ++y) {
            // Source rows follow FreeType's own pitch, which need not equal the output's.
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            // Scales 0..255 to 0..levels with rounding. For 4 levels, 31 gives 0, 32 gives 1, 128
            // gives 2 and 255 gives 4.
            for (unsigned x = 0; x < bm.width; ++x)
                out[y * pitch + x] = static_cast<uint8_t>((row[x] * levels + 127) / 255);
        }
        return true;
    }

    std::unordered_map<uint64_t, Kept> cache_;
    FT_Face face_;
    int height_;
    int ascent_ = 0;
    FT_Pos embolden_ = 0;
};

// The file found for each family: the program's fonts come from two or three
// families, and each match walks fontconfig's whole list.
std::mutex FileLock;
std::map<std::string, std::string> FilesByFamily;

// The thread loading fontconfig's configuration ahead of the first lookup,
// joined by that lookup, or at exit.
struct Preparation {
    std::thread thread;
    // Destroying a thread that is still joinable would end the program.
    ~Preparation() {
        if (thread.joinable()) thread.join();
    }
};
Preparation Preparing;  // guarded by FileLock
bool Prepared = false;

std::string FontFileFor(const std::string& family) {
    // Held through the join and the search. The loading thread never takes this lock, so waiting
    // for it here cannot deadlock.
    std::lock_guard<std::mutex> hold(FileLock);
    if (Preparing.thread.joinable()) Preparing.thread.join();
    // From here on PrepareSystemGlyphs has nothing left to do and starts no thread.
    Prepared = true;
    auto known = FilesByFamily.find(family);
    if (known != FilesByFamily.end()) return known->second;
    std::string file = FindFontFile(family, family.find("Mincho") != std::string::npos);
    // A failed search is not remembered, so the next request for the family tries again.
    if (!file.empty()) FilesByFamily.emplace(family, file);
    return file;
}

class FreeTypeSource : public GlyphSource {
public:
    std::unique_ptr<GlyphFace> Open(const std::string& face, int height, int weight) override {
        if (height <= 0 || height > 512) return nullptr;
        std::string family = FamilyFor(face);
        std::string file = FontFileFor(family);
        if (file.empty()) return nullptr;
        std::lock_guard<std::mutex> lock(LibraryLock);
        if (!Library && FT_Init_FreeType(&Library) != 0) {
            // Left null so that a later call tries to start the library again.
            Library = nullptr;
            return nullptr;
        }
        FT_Face ft = nullptr;
        if (FT_New_Face(Library, file.c_str(), 0, &ft) != 0) return nullptr;
        if (!FT_IS_SCALABLE(ft)) {
            // Released directly, since no FreeTypeFace owns it yet and the lock is already held.
            FT_Done_Face(ft);
            return nullptr;
        }
        FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
        // The new object takes over the face and releases it in its destructor.
        return std::make_unique<FreeTypeFace>(ft, height, weight);
    }
};

}  // namespace

GlyphSource& SystemGlyphSource() {
    static FreeTypeSource source;
    return source;
}

void PrepareSystemGlyphs() {
    std::lock_guard<std::mutex> hold(FileLock);
    if (Prepared) return;
    Prepared = true;
    // The flag above ensures this assignment happens at most once; assigning over a running thread
    // would end the program.
    Preparing.thread = std::thread([] { FcInit(); });
}

GlyphSource& CurrentGlyphSource() { return Injected ? *Injected : SystemGlyphSource(); }
void SetGlyphSource(GlyphSource* source) { Injected = source; }

}  // namespace plat
