#include "platform/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

// Windows and the browser have no fontconfig: there the program's own fonts are read with
// FreeType (see the second half of this file).
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
#define KELVARIUM_SCANNED_FONTS 1
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#else
#define KELVARIUM_SCANNED_FONTS 0
#endif

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#elif !KELVARIUM_SCANNED_FONTS
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/files.h"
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

#if !KELVARIUM_SCANNED_FONTS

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

#endif  // !KELVARIUM_SCANNED_FONTS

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
        throw std::runtime_error(path_to_utf8(file) + ": cannot read font file");
    auto contents = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    files.emplace(file, contents);
    return contents;
}

}  // namespace

#if !KELVARIUM_SCANNED_FONTS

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

#else  // KELVARIUM_SCANNED_FONTS

// Windows and the browser have no fontconfig. The font files of the program's own fonts folder
// (and on Windows those of the system's Fonts folder and of the user's own installed fonts) are
// read once with FreeType for their
// family, weight and slant, and a family is looked up by name with the metric-compatible
// families that fontconfig's rules declare, so that the same list finds the same faces.

namespace {

// Families with the same metrics (a text set in one takes the same room in the other).
const std::vector<std::vector<std::string>> METRIC_TWINS = {
    {"arial", "helvetica", "liberation sans", "arimo", "albany", "albany amt", "nimbus sans",
     "nimbus sans l", "tex gyre heros"},
    {"arial narrow", "helvetica narrow", "liberation sans narrow", "nimbus sans narrow"},
    {"times new roman", "times", "liberation serif", "tinos", "thorndale", "thorndale amt",
     "nimbus roman", "nimbus roman no9 l", "tex gyre termes"},
    {"courier new", "courier", "liberation mono", "cousine", "cumberland", "cumberland amt",
     "nimbus mono ps", "nimbus mono l", "tex gyre cursor"},
    {"calibri", "carlito"},
    {"cambria", "caladea"},
    {"palatino linotype", "palatino", "urw palladio l", "p052", "tex gyre pagella"},
    {"bookman", "itc bookman", "urw bookman", "urw bookman l", "tex gyre bonum"},
    {"century schoolbook", "new century schoolbook", "c059", "tex gyre schola"},
};

// What the generic names stand for, best first; DejaVu comes with the program.
const std::map<std::string, std::vector<std::string>> GENERIC = {
    {"sans-serif", {"dejavu sans", "segoe ui", "arial", "liberation sans", "tahoma", "verdana"}},
    {"sans", {"dejavu sans", "segoe ui", "arial", "liberation sans", "tahoma", "verdana"}},
    {"serif", {"dejavu serif", "times new roman", "liberation serif", "cambria", "georgia"}},
    {"monospace", {"dejavu sans mono", "consolas", "courier new", "liberation mono"}},
};

struct InstalledFace {
    std::filesystem::path file;
    int index = 0;
    std::string family;  // lower case
    int weight = 400;    // OpenType weight class
    bool italic = false;
};

#ifdef _WIN32
// FreeType reads a font through the C library's wide open, so that any folder name works.
unsigned long read_file_stream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                               unsigned long count) {
    auto* file = static_cast<std::FILE*>(stream->descriptor.pointer);
    if (fseeko64(file, off64_t(offset), SEEK_SET) != 0)
        return count == 0 ? 1 : 0;
    return count == 0 ? 0 : static_cast<unsigned long>(std::fread(buffer, 1, count, file));
}

void close_file_stream(FT_Stream stream) {
    std::fclose(static_cast<std::FILE*>(stream->descriptor.pointer));
    delete stream;
}

FT_Error open_face(FT_Library library, const std::filesystem::path& file, FT_Long index,
                   FT_Face* face) {
    std::FILE* in = ::_wfopen(file.c_str(), L"rb");
    if (!in)
        return FT_Err_Cannot_Open_Resource;
    fseeko64(in, 0, SEEK_END);
    auto* stream = new FT_StreamRec{};
    stream->size = static_cast<unsigned long>(ftello64(in));
    stream->descriptor.pointer = in;
    stream->read = read_file_stream;
    stream->close = close_file_stream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // FreeType closes the stream, also when the face cannot be opened.
    return FT_Open_Face(library, &args, index, face);
}
#else
FT_Error open_face(FT_Library library, const std::filesystem::path& file, FT_Long index,
                   FT_Face* face) {
    return FT_New_Face(library, file.c_str(), index, face);
}
#endif

void add_face(FT_Face face, const std::filesystem::path& file, int index,
              std::vector<InstalledFace>& out) {
    if (!face->family_name || !(face->face_flags & FT_FACE_FLAG_SCALABLE))
        return;
    InstalledFace installed{file, index, lower(face->family_name), 400,
                            (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0};
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWeightClass > 0)
        installed.weight = os2->usWeightClass;
    else if (face->style_flags & FT_STYLE_FLAG_BOLD)
        installed.weight = 700;
    out.push_back(std::move(installed));
}

std::vector<InstalledFace> scan_folder(const std::filesystem::path& folder) {
    std::vector<InstalledFace> faces;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return faces;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string extension = lower(it->path().extension().string());
        if (extension == ".ttf" || extension == ".otf" || extension == ".ttc" ||
            extension == ".otc")
            files.push_back(it->path());
    }
    // Listing order differs between file systems; the result must not.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        FT_Face face = nullptr;
        if (open_face(library, file, 0, &face) != 0)
            continue;
        const FT_Long count = face->num_faces;
        add_face(face, file, 0, faces);
        FT_Done_Face(face);
        for (FT_Long i = 1; i < count; ++i) {
            if (open_face(library, file, i, &face) != 0)
                continue;
            add_face(face, file, int(i), faces);
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(library);
    return faces;
}

#ifdef _WIN32
std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::optional<std::filesystem::path> folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        folder = std::filesystem::path(path);
    CoTaskMemFree(path);
    return folder;
}

// The folders searched, in order: the program's own fonts, the system's, the user's.
std::vector<std::filesystem::path> system_font_folders() {
    std::vector<std::filesystem::path> folders{executable_directory() / "fonts"};
    if (auto fonts = known_folder(FOLDERID_Fonts))
        folders.push_back(*fonts);
    else
        folders.push_back(env_path_or("WINDIR", "C:\\Windows") / "Fonts");
    if (auto local = known_folder(FOLDERID_LocalAppData))
        folders.push_back(*local / "Microsoft" / "Windows" / "Fonts");
    return folders;
}
#else
// The page's packed data holds the program's fonts; the browser's own are out of reach.
std::vector<std::filesystem::path> system_font_folders() {
    return {executable_directory() / "fonts"};
}
#endif

std::mutex cache_mutex;
std::optional<std::vector<std::filesystem::path>> folders_override;
// Each folder is read once, when a lookup first needs it.
std::map<std::filesystem::path, std::vector<InstalledFace>> scanned;
std::map<std::pair<std::string, bool>, std::optional<FontFace>> cache;

const std::vector<InstalledFace>& faces_in(const std::filesystem::path& folder) {
    auto it = scanned.find(folder);
    if (it == scanned.end())
        it = scanned.emplace(folder, scan_folder(folder)).first;
    return it->second;
}

std::vector<std::filesystem::path> font_folders() {
    return folders_override ? *folders_override : system_font_folders();
}

// The face of `family` (lower case) closest to the asked weight, upright faces first.
std::optional<FontFace> best_face(const std::string& family, bool bold) {
    const int wanted = bold ? 700 : 400;
    for (const auto& folder : font_folders()) {
        const InstalledFace* best = nullptr;
        auto score = [&](const InstalledFace& f) {
            // A bold request never takes a lighter face when a heavier one exists, as
            // fontconfig's weight matching prefers.
            const int distance = std::abs(f.weight - wanted) + (bold && f.weight < wanted ? 1 : 0);
            return (f.italic ? 100000 : 0) + distance;
        };
        for (const InstalledFace& face : faces_in(folder)) {
            if (face.family == family && (!best || score(face) < score(*best)))
                best = &face;
        }
        if (best)
            return FontFace{best->file, best->index, best->weight >= 600};
    }
    return std::nullopt;
}

std::vector<std::string> names_for(const std::string& family) {
    const std::string name = lower(family);
    if (const auto it = GENERIC.find(name); it != GENERIC.end())
        return it->second;
    std::vector<std::string> names{name};
    for (const auto& group : METRIC_TWINS) {
        if (std::find(group.begin(), group.end(), name) == group.end())
            continue;
        for (const std::string& twin : group) {
            if (twin != name)
                names.push_back(twin);
        }
    }
    return names;
}

std::optional<FontFace> cached_match(const std::string& family, bool bold) {
    std::lock_guard<std::mutex> guard(cache_mutex);
    const auto key = std::make_pair(lower(family), bold);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    std::optional<FontFace> face;
    for (const std::string& name : names_for(family)) {
        if ((face = best_face(name, bold)))
            break;
    }
    // A generic name takes any upright face when none of its families is installed.
    if (!face && is_generic_family(family)) {
        for (const auto& folder : font_folders()) {
            for (const InstalledFace& f : faces_in(folder)) {
                if (!f.italic) {
                    face = best_face(f.family, bold);
                    break;
                }
            }
            if (face)
                break;
        }
    }
    return cache[key] = face;
}

}  // namespace

void override_font_folder(const std::optional<std::filesystem::path>& folder) {
    std::lock_guard<std::mutex> guard(cache_mutex);
    cache.clear();
    if (folder) {
        folders_override = std::vector<std::filesystem::path>{*folder};
        scanned.erase(*folder);
    } else {
        folders_override.reset();
    }
}

std::optional<FontFace> find_font_face(std::span<const std::string> families, bool bold) {
    for (const std::string& family : families) {
        if (auto face = cached_match(family, bold))
            return face;
    }
    return default_font_face(bold);
}

std::optional<FontFace> default_font_face(bool bold) {
    return cached_match("sans-serif", bold);
}

#endif  // KELVARIUM_SCANNED_FONTS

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
            throw std::runtime_error(path_to_utf8(face.file) + ": cannot open font (" +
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
