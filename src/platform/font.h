// Fonts found by family name through fontconfig and rendered anti-aliased by
// SDL2_ttf into the program's Image type.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "platform/image.h"

typedef struct _TTF_Font TTF_Font;

namespace kelvarium {

// The file of the first family of `families` that is installed, in its bold
// face when asked; a family named "sans-serif" (or any generic name) takes
// fontconfig's own best match. nullopt when nothing matches.
struct FontFace {
    std::filesystem::path file;
    int index = 0;
    bool is_bold = false;  // the face itself is bold (no synthetic emboldening needed)
};
std::optional<FontFace> find_font_face(std::span<const std::string> families, bool bold);
// fontconfig's default sans-serif face; the last resort of every lookup.
std::optional<FontFace> default_font_face(bool bold);
// Limits every later lookup to the font files in `folder`, matched by the
// system's rules (tests); nullopt gives the system's fonts back.
void override_font_folder(const std::optional<std::filesystem::path>& folder);

class Font {
  public:
    // Opens `face` at a pixel size; `bold` asks for the bold style.
    Font(const FontFace& face, int pixel_size, bool bold);

    int pixel_size() const { return pixel_size_; }
    bool bold() const { return bold_; }
    int line_height() const;
    int text_width(std::string_view text) const;
    Size text_size(std::string_view text) const;
    // Renders UTF-8 text; with a background colour the image is opaque.
    Image render(std::string_view text, Color color,
                 std::optional<Color> background = std::nullopt) const;

  private:
    struct Close {
        void operator()(TTF_Font* font) const;
    };
    // The font file's bytes, shared by every size opened from it; they stay
    // while a face reads from them.
    std::shared_ptr<const std::string> file_;
    std::shared_ptr<TTF_Font> font_;
    int pixel_size_ = 0;
    bool bold_ = false;
};

}  // namespace kelvarium
