// The screen layout of the shipped theory documents reads as a book, page by page: no page is
// less than a third full unless the next one opens a part, a section or a task (or it is the
// last), and no page opens with a displayed equation cut off from the sentence that leads into
// it.
#include <gtest/gtest.h>
#include <mupdf/fitz.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/pdf_document.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;

// The screen pages are 130 × 100 mm with margins of 6 mm at the top, 9 mm at the bottom and
// 9 mm at the sides; in points (and in pixels at scale 1):
constexpr double MM = 72.0 / 25.4;
constexpr double TEXT_TOP = 6.0 * MM;
constexpr double TEXT_BOTTOM = (100.0 - 9.0) * MM;
constexpr double TEXT_LEFT = 9.0 * MM;
constexpr double TEXT_RIGHT = (130.0 - 9.0) * MM;

struct Row {
    double top;
    double left;
    double right;
    std::string text;
};

// MuPDF's view of one document's text, row by row.
class Pages {
  public:
    explicit Pages(const fs::path& file) {
        ctx_ = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
        fz_register_document_handlers(ctx_);
        doc_ = fz_open_document(ctx_, file.c_str());
        count_ = fz_count_pages(ctx_, doc_);
    }
    ~Pages() {
        fz_drop_document(ctx_, doc_);
        fz_drop_context(ctx_);
    }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    int count() const { return count_; }

    // The page's lines of text inside the text area, merged into rows by their top edge.
    std::vector<Row> rows(int page) const {
        std::vector<Row> rows;
        fz_stext_page* text = fz_new_stext_page_from_page_number(ctx_, doc_, page, nullptr);
        for (fz_stext_block* block = text->first_block; block; block = block->next) {
            if (block->type != FZ_STEXT_BLOCK_TEXT)
                continue;
            for (fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
                if (line->bbox.y0 < TEXT_TOP - 2 || line->bbox.y1 > TEXT_BOTTOM + 2)
                    continue;
                std::string content;
                for (fz_stext_char* c = line->first_char; c; c = c->next) {
                    char utf[8];
                    content.append(utf, static_cast<std::size_t>(fz_runetochar(utf, c->c)));
                }
                rows.push_back({line->bbox.y0, line->bbox.x0, line->bbox.x1, content});
            }
        }
        fz_drop_stext_page(ctx_, text);
        std::sort(rows.begin(), rows.end(),
                  [](const Row& a, const Row& b) { return a.top < b.top; });
        return rows;
    }

  private:
    fz_context* ctx_ = nullptr;
    fz_document* doc_ = nullptr;
    int count_ = 0;
};

fs::path shipped(const char* name) {
    return executable_directory() / "resources/_internal/theory" / name;
}

// How far down the text area the page's ink reaches, 0 to 1, from the page drawn at 72 dpi:
// figures count as much as text.
double filled(const Image& page) {
    const int top = static_cast<int>(TEXT_TOP);
    const int bottom = static_cast<int>(TEXT_BOTTOM);
    int lowest = top;
    for (int y = top; y <= bottom && y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixel(x, y).r < 200) {
                lowest = y;
                break;
            }
        }
    }
    return (lowest - TEXT_TOP) / (TEXT_BOTTOM - TEXT_TOP);
}

class TheoryPages : public ::testing::TestWithParam<const char*> {};

TEST_P(TheoryPages, NoPageIsLeftNearlyEmptyBeforeTheSectionGoesOn) {
    const fs::path file = shipped(GetParam());
    const PdfDocument document(file);
    // A part, a section or a task of the lesson may open the next page.
    std::set<int> section_starts;
    for (const PdfOutlineEntry& entry : document.outline())
        section_starts.insert(entry.target.page);
    for (int page = 0; page + 1 < document.page_count(); ++page) {
        if (section_starts.count(page + 1))
            continue;
        EXPECT_GE(filled(document.render_page(page, 1.0)), 1.0 / 3.0)
            << GetParam() << ": page " << page + 1 << " is less than a third full";
    }
}

TEST_P(TheoryPages, NoPageOpensWithADisplayedEquation) {
    const Pages pages(shipped(GetParam()));
    // A displayed formula carries its number flush with the right edge; the lines of the text
    // start at the left margin. A page may not open with a formula, nor with the last line of
    // the sentence that leads into it and then the formula.
    const std::regex number(R"(\(\d+\)\s*$)");
    for (int page = 1; page < pages.count(); ++page) {
        const std::vector<Row> rows = pages.rows(page);
        if (rows.empty())
            continue;
        const double first = rows.front().top;
        std::set<long> lines_before;
        for (const Row& row : rows) {
            if (row.top > first + 45.0)
                break;
            if (row.right > TEXT_RIGHT - 4.0 && std::regex_search(row.text, number)) {
                EXPECT_GE(lines_before.size(), 2u)
                    << GetParam() << ": page " << page + 1
                    << " opens with a displayed equation cut off from its lead-in: "
                    << rows.front().text;
                break;
            }
            if (row.left < TEXT_LEFT + 2.0)
                lines_before.insert(std::lround(row.top));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, TheoryPages, ::testing::Values("theory_en.pdf", "theory_ru.pdf"),
                         [](const auto& info) { return std::string(info.param).substr(7, 2); });

}  // namespace
}  // namespace kelvarium
