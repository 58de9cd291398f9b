// Nothing of the theory documents runs off the page: on every page of the screen and print PDFs
// and of the worksheets, every character (MuPDF's structured text) and every path or image the
// page draws (its display list, clipped as drawn) lies inside the page less a margin. The side
// margins are those of the text block, less a little, so that a table that sticks out towards
// the theory screen's zoom control fails as well as one that leaves the paper.
#include <gtest/gtest.h>
#include <mupdf/fitz.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;

constexpr double MM = 72.0 / 25.4;

struct InkCase {
    const char* name;  // also the test's name
    const char* file;  // under the build tree (resources/) or the sources (docs/)
    bool shipped;      // in the build tree next to the tests
    double side_mm;    // how close to the left and right edges ink may come
    double top_mm;
    double bottom_mm;
};

// Each layout's text block widened by 2 mm at the sides, for the margin kerning of punctuation
// and for MuPDF's bounds of a stroke, which allow for mitred corners; the page number sits in
// the bottom margin.
const InkCase INK_CASES[] = {
    {"screen_en", "theory_en.pdf", true, 7.0, 4.0, 2.5},
    {"screen_ru", "theory_ru.pdf", true, 7.0, 4.0, 2.5},
    {"print_en", "theory_en_print.pdf", false, 20.0, 15.0, 10.0},
    {"print_ru", "theory_ru_print.pdf", false, 20.0, 15.0, 10.0},
    {"worksheet_en", "worksheet_en.pdf", false, 13.0, 10.0, 10.0},
    {"worksheet_ru", "worksheet_ru.pdf", false, 13.0, 10.0, 10.0},
};

// Shown when a case fails, in place of its bytes.
void PrintTo(const InkCase& c, std::ostream* out) {
    *out << c.file;
}

fs::path source_root() {
    return fs::path(KELVARIUM_FIXTURES).parent_path().parent_path();
}

fs::path document_path(const InkCase& c) {
    return c.shipped ? executable_directory() / "resources/_internal/theory" / c.file
                     : source_root() / "docs" / c.file;
}

// One piece of ink, where the page draws it.
struct Ink {
    fz_rect box;
    std::string what;
};

// A device that records the box of every path, image and shading the page draws, cut by the
// clip in force; what is drawn into a soft mask only shapes other ink and is not recorded.
struct InkDevice {
    fz_device super;
    std::vector<Ink>* ink;
    std::vector<fz_rect>* clips;
    int in_mask;

    static InkDevice* of(fz_device* dev) { return reinterpret_cast<InkDevice*>(dev); }

    void add(fz_rect box, const char* what) {
        if (in_mask > 0)
            return;
        if (!clips->empty())
            box = fz_intersect_rect(box, clips->back());
        if (fz_is_empty_rect(box))
            return;
        ink->push_back({box, what});
    }
    void push(fz_rect box) {
        clips->push_back(clips->empty() ? box : fz_intersect_rect(box, clips->back()));
    }
};

void fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm,
               fz_colorspace*, const float*, float, fz_color_params) {
    InkDevice::of(dev)->add(fz_bound_path(ctx, path, nullptr, ctm), "a filled path");
}
// A stroke's ink reaches half its width beyond the path. (MuPDF's own bound of a stroke allows
// for the longest mitre at every corner, which puts a straight rule millimetres wider.)
fz_rect stroke_bound(fz_context* ctx, const fz_path* path, const fz_stroke_state* stroke,
                     fz_matrix ctm) {
    const float half = 0.5f * std::max(stroke->linewidth, 0.01f) * fz_matrix_expansion(ctm);
    const fz_rect box = fz_bound_path(ctx, path, nullptr, ctm);
    return {box.x0 - half, box.y0 - half, box.x1 + half, box.y1 + half};
}

void stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                 const fz_stroke_state* stroke, fz_matrix ctm, fz_colorspace*, const float*, float,
                 fz_color_params) {
    InkDevice::of(dev)->add(stroke_bound(ctx, path, stroke, ctm), "a stroked path");
}
void clip_path(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm, fz_rect) {
    InkDevice::of(dev)->push(fz_bound_path(ctx, path, nullptr, ctm));
}
void clip_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path,
                      const fz_stroke_state* stroke, fz_matrix ctm, fz_rect) {
    InkDevice::of(dev)->push(stroke_bound(ctx, path, stroke, ctm));
}
void clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
    InkDevice::of(dev)->push(fz_bound_text(ctx, text, nullptr, ctm));
}
void clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                      const fz_stroke_state* stroke, fz_matrix ctm, fz_rect) {
    InkDevice::of(dev)->push(fz_bound_text(ctx, text, stroke, ctm));
}
void clip_image_mask(fz_context*, fz_device* dev, fz_image*, fz_matrix ctm, fz_rect) {
    InkDevice::of(dev)->push(fz_transform_rect(fz_unit_rect, ctm));
}
void pop_clip(fz_context*, fz_device* dev) {
    std::vector<fz_rect>* clips = InkDevice::of(dev)->clips;
    if (!clips->empty())
        clips->pop_back();
}
void fill_shade(fz_context* ctx, fz_device* dev, fz_shade* shade, fz_matrix ctm, float,
                fz_color_params) {
    InkDevice::of(dev)->add(fz_bound_shade(ctx, shade, ctm), "a shading");
}
void fill_image(fz_context*, fz_device* dev, fz_image*, fz_matrix ctm, float, fz_color_params) {
    InkDevice::of(dev)->add(fz_transform_rect(fz_unit_rect, ctm), "an image");
}
void fill_image_mask(fz_context*, fz_device* dev, fz_image*, fz_matrix ctm, fz_colorspace*,
                     const float*, float, fz_color_params) {
    InkDevice::of(dev)->add(fz_transform_rect(fz_unit_rect, ctm), "an image");
}
void begin_mask(fz_context*, fz_device* dev, fz_rect, int, fz_colorspace*, const float*,
                fz_color_params) {
    ++InkDevice::of(dev)->in_mask;
}
void end_mask(fz_context*, fz_device* dev) {
    InkDevice* self = InkDevice::of(dev);
    --self->in_mask;
    // The mask acts as a clip until its pop_clip; it limits nothing by itself.
    self->push(fz_infinite_rect);
}

// Everything one page draws, and its characters, in points from the page's top left corner.
struct PageInk {
    fz_rect page;
    std::vector<Ink> ink;
};

class InkReader {
  public:
    explicit InkReader(const fs::path& file) {
        ctx_ = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        fz_register_document_handlers(ctx_);
        fz_try(ctx_) {
            doc_ = fz_open_document(ctx_, file.string().c_str());
            count_ = fz_count_pages(ctx_, doc_);
        }
        fz_catch(ctx_) {
            error_ = fz_caught_message(ctx_);
        }
    }
    ~InkReader() {
        fz_drop_document(ctx_, doc_);
        fz_drop_context(ctx_);
    }
    InkReader(const InkReader&) = delete;
    InkReader& operator=(const InkReader&) = delete;

    const std::string& error() const { return error_; }
    int count() const { return count_; }

    PageInk read(int number) const {
        PageInk result;
        std::vector<fz_rect> clips;
        fz_page* page = fz_load_page(ctx_, doc_, number);
        result.page = fz_bound_page(ctx_, page);

        auto* dev = static_cast<InkDevice*>(
            static_cast<void*>(fz_new_device_of_size(ctx_, sizeof(InkDevice))));
        dev->ink = &result.ink;
        dev->clips = &clips;
        dev->in_mask = 0;
        dev->super.fill_path = fill_path;
        dev->super.stroke_path = stroke_path;
        dev->super.clip_path = clip_path;
        dev->super.clip_stroke_path = clip_stroke_path;
        dev->super.clip_text = clip_text;
        dev->super.clip_stroke_text = clip_stroke_text;
        dev->super.clip_image_mask = clip_image_mask;
        dev->super.pop_clip = pop_clip;
        dev->super.fill_shade = fill_shade;
        dev->super.fill_image = fill_image;
        dev->super.fill_image_mask = fill_image_mask;
        dev->super.begin_mask = begin_mask;
        dev->super.end_mask = end_mask;
        fz_run_page(ctx_, page, &dev->super, fz_identity, nullptr);
        fz_close_device(ctx_, &dev->super);
        fz_drop_device(ctx_, &dev->super);

        fz_stext_page* text = fz_new_stext_page_from_page(ctx_, page, nullptr);
        for (fz_stext_block* block = text->first_block; block; block = block->next) {
            if (block->type != FZ_STEXT_BLOCK_TEXT)
                continue;
            for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
                for (fz_stext_char* c = line->first_char; c; c = c->next) {
                    if (c->c == ' ')
                        continue;
                    char utf[8];
                    std::string what = "the character '";
                    what.append(utf, static_cast<std::size_t>(fz_runetochar(utf, c->c)));
                    what += "' of \"" + line_text(line) + "\"";
                    result.ink.push_back({fz_rect_from_quad(c->quad), what});
                }
            }
        }
        fz_drop_stext_page(ctx_, text);
        fz_drop_page(ctx_, page);
        return result;
    }

  private:
    static std::string line_text(const fz_stext_line* line) {
        std::string text;
        for (const fz_stext_char* c = line->first_char; c && text.size() < 60; c = c->next) {
            char utf[8];
            text.append(utf, static_cast<std::size_t>(fz_runetochar(utf, c->c)));
        }
        return text;
    }

    fz_context* ctx_ = nullptr;
    fz_document* doc_ = nullptr;
    int count_ = 0;
    std::string error_;
};

class TheoryInk : public ::testing::TestWithParam<InkCase> {};

TEST_P(TheoryInk, EveryCharacterAndPathStaysInsideThePageMargins) {
    const InkCase& c = GetParam();
    const fs::path file = document_path(c);
    ASSERT_TRUE(fs::exists(file)) << file << " is missing (make theory writes it)";
    const InkReader reader(file);
    ASSERT_TRUE(reader.error().empty()) << file << ": " << reader.error();
    ASSERT_GT(reader.count(), 0) << file;
    for (int number = 0; number < reader.count(); ++number) {
        const PageInk page = reader.read(number);
        const double left = page.page.x0 + c.side_mm * MM;
        const double right = page.page.x1 - c.side_mm * MM;
        const double top = page.page.y0 + c.top_mm * MM;
        const double bottom = page.page.y1 - c.bottom_mm * MM;
        int reported = 0;
        for (const Ink& ink : page.ink) {
            if (ink.box.x0 >= left && ink.box.x1 <= right && ink.box.y0 >= top &&
                ink.box.y1 <= bottom)
                continue;
            std::ostringstream where;
            where.precision(1);
            where << std::fixed << "x " << ink.box.x0 / MM << "–" << ink.box.x1 / MM << " mm, y "
                  << ink.box.y0 / MM << "–" << ink.box.y1 / MM << " mm";
            ADD_FAILURE() << c.file << ", page " << number + 1 << ": " << ink.what << " at "
                          << where.str() << " is outside " << c.side_mm << " mm from the sides, "
                          << c.top_mm << " mm from the top and " << c.bottom_mm
                          << " mm from the bottom";
            if (++reported == 5)
                break;  // enough to find the place
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, TheoryInk, ::testing::ValuesIn(INK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvarium
