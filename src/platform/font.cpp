#include "platform/font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/painter.h"

namespace kelvarium {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool is_generic_family(const std::string& family) {
    const std::string f = lower(family);
    return f == "sans-serif" || f == "sans" || f == "serif" || f == "monospace";
}

// One fontconfig match. For a named family the match counts only when the
// matched face belongs to that family or to one that fontconfig's rules
// declare metric-compatible with it (Liberation Sans for Arial): anything
// else is fontconfig's fallback, and the next family of the list is tried.
std::optional<FontFace> match(const std::string& family, bool bold, bool exact) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    // The rules add a metric-compatible family bound as strongly as the one
    // asked for ("same"; fontconfig reports it as strong); fallbacks such as
    // the generic families are bound weakly.
    std::vector<std::string> accepted{lower(family)};
    FcValue value;
    FcValueBinding binding;
    for (int i = 0;
         FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i) {
        if (binding != FcValueBindingWeak && value.type == FcTypeString)
            accepted.push_back(lower(reinterpret_cast<const char*>(value.u.s)));
    }

    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found)
        return std::nullopt;

    std::optional<FontFace> face;
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        bool family_ok = !exact;
        FcChar8* name = nullptr;
        for (int i = 0; exact && FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch;
             ++i) {
            const std::string matched = lower(reinterpret_cast<const char*>(name));
            if (std::find(accepted.begin(), accepted.end(), matched) != accepted.end())
                family_ok = true;
        }
        if (family_ok) {
            int index = 0;
            int weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(found, FC_INDEX, 0, &index);
            FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
            face =
                FontFace{reinterpret_cast<const char*>(file), index, weight >= FC_WEIGHT_DEMIBOLD};
        }
    }
    FcPatternDestroy(found);
    return face;
}

// The installed fonts do not change while the program runs, so each lookup
// is answered by fontconfig once.
std::mutex cache_mutex;
std::map<std::pair<std::string, bool>, std::optional<FontFace>> cache;

std::optional<FontFace> cached_match(const std::string& family, bool bold, bool exact) {
    std::lock_guard<std::mutex> guard(cache_mutex);
    const auto key = std::make_pair((exact ? "=" : "~") + family, bold);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    if (!FcInit())
        return cache[key] = std::nullopt;
    return cache[key] = match(family, bold, exact);
}

// Every font file is read into memory once and every size is opened from
// that copy: a face opened from its file reads it in small pieces for each
// glyph it renders or measures, tens of thousands of system calls at start.
std::mutex files_mutex;
std::map<std::filesystem::path, std::shared_ptr<const std::string>> files;

std::shared_ptr<const std::string> font_file_contents(const std::filesystem::path& file) {
    std::lock_guard<std::mutex> guard(files_mutex);
    if (const auto it = files.find(file); it != files.end())
        return it->second;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error(file.string() + ": cannot read font file");
    auto contents = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    files.emplace(file, contents);
    return contents;
}

}  // namespace

void override_font_folder(const std::optional<std::filesystem::path>& folder) {
    std::lock_guard<std::mutex> guard(cache_mutex);
    cache.clear();
    if (!FcInit())
        return;
    static FcConfig* const system = FcConfigReference(nullptr);
    if (!folder) {
        FcConfigSetCurrent(system);
        return;
    }
    // The system's matching rules, and only the fonts of the folder.
    FcConfig* config = FcConfigCreate();
    FcChar8* rules = FcConfigFilename(reinterpret_cast<const FcChar8*>("conf.d"));
    const std::string xml = std::string("<fontconfig>") +
                            (rules ? "<include ignore_missing=\"yes\">" +
                                         std::string(reinterpret_cast<char*>(rules)) + "</include>"
                                   : std::string()) +
                            "<dir>" + folder->string() + "</dir><cachedir>" +
                            (*folder / ".fontconfig").string() + "</cachedir></fontconfig>";
    FcStrFree(rules);
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                       FcTrue) &&
        FcConfigBuildFonts(config))
        FcConfigSetCurrent(config);
    FcConfigDestroy(config);
}

std::optional<FontFace> find_font_face(std::span<const std::string> families, bool bold) {
    for (const std::string& family : families) {
        if (auto face = cached_match(family, bold, !is_generic_family(family)))
            return face;
    }
    return default_font_face(bold);
}

std::optional<FontFace> default_font_face(bool bold) {
    return cached_match("sans-serif", bold, false);
}

// Every open font holds one of the font renderer's counted starts, so the renderer outlives
// each font whoever shuts it down first.
void Font::Close::operator()(TTF_Font* font) const {
    TTF_CloseFont(font);
    TTF_Quit();
}

Font::Font(const FontFace& face, int pixel_size, bool bold)
    : pixel_size_(std::max(pixel_size, 1)), bold_(bold) {
    if (TTF_Init() != 0) {
        throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
    }
    TTF_Font* font = nullptr;
    try {
        file_ = font_file_contents(face.file);
        SDL_RWops* stream = SDL_RWFromConstMem(file_->data(), int(file_->size()));
        font = stream ? TTF_OpenFontIndexRW(stream, 1, pixel_size_, face.index) : nullptr;
        if (!font) {
            throw std::runtime_error(face.file.string() + ": cannot open font (" +
                                     TTF_GetError() + ")");
        }
    } catch (...) {
        TTF_Quit();
        throw;
    }
    if (bold && !face.is_bold)
        TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    font_.reset(font, Close{});
}

int Font::line_height() const {
    return TTF_FontLineSkip(font_.get());
}

int Font::text_width(std::string_view text) const {
    return text_size(text).width;
}

Size Font::text_size(std::string_view text) const {
    if (text.empty())
        return {0, TTF_FontHeight(font_.get())};
    int w = 0, h = 0;
    TTF_SizeUTF8(font_.get(), std::string(text).c_str(), &w, &h);
    return {w, h};
}

Image Font::render(std::string_view text, Color color, std::optional<Color> background) const {
    Image image;
    if (text.empty()) {
        image = Image(0, TTF_FontHeight(font_.get()));
    } else {
        const SDL_Color fg{Uint8(color.r), Uint8(color.g), Uint8(color.b), 255};
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font_.get(), std::string(text).c_str(), fg);
        if (!surface)
            throw std::runtime_error(std::string("cannot render text: ") + TTF_GetError());
        image = Image::from_sdl(surface);
        SDL_FreeSurface(surface);
    }
    if (!background)
        return image;
    Image backed(image.width(), image.height());
    Painter painter(backed);
    painter.fill(background->with_alpha(255));
    painter.blit(image, {0, 0});
    return backed;
}

}  // namespace kelvarium
