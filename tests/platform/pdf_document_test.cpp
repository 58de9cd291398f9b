#include "platform/pdf_document.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include "platform/files.h"
#include "support/pdf_writer.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

using testing::TempDir;

// Writes a PDF whose pages are 200 x 100 points, each filled with one colour.
void write_pdf(const std::filesystem::path& file, int pages) {
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 200, 100);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < pages; ++i) {
        cairo_set_source_rgb(cr, i == 0 ? 1.0 : 0.0, 0.0, i == 0 ? 0.0 : 1.0);
        cairo_rectangle(cr, 10, 10, 180, 80);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

std::vector<Image> render_all(const std::filesystem::path& file, double scale) {
    const PdfDocument document(file);
    std::vector<Image> pages;
    for (int i = 0; i < document.page_count(); ++i) {
        pages.push_back(document.render_page(i, scale));
        EXPECT_EQ(pages.back().size(), document.page_size(i, scale)) << "page " << i;
    }
    return pages;
}

TEST(PdfDocument, RendersEveryPageInOrderAtTheGivenScale) {
    TempDir dir("pdf");
    write_pdf(dir / "two.pdf", 2);
    ::testing::internal::CaptureStderr();
    const std::vector<Image> pages = render_all(dir / "two.pdf", 2.0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), (Size{400, 200}));
    EXPECT_TRUE(pages[0].opaque());
    EXPECT_EQ(pages[0].pixel(200, 100), (Color{255, 0, 0}));
    EXPECT_EQ(pages[0].pixel(5, 5), (Color{255, 255, 255}));
    EXPECT_EQ(pages[1].pixel(200, 100), (Color{0, 0, 255}));
}

TEST(PdfDocument, BrokenOrMissingFileFailsQuietlyWithMuPdfsMessage) {
    TempDir dir("pdf");
    write_file_atomic(dir / "broken.pdf", "%PDF-1.4\nthis is not a document\n");
    for (const auto& file : {dir / "broken.pdf", dir / "missing.pdf"}) {
        ::testing::internal::CaptureStderr();
        try {
            render_all(file, 2.0);
            ADD_FAILURE() << file << " rendered";
        } catch (const PdfError& e) {
            EXPECT_STRNE(e.what(), "");
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "MuPDF must print nothing";
    }
}

// Three pages of 200 x 100 points: on the first a link to a named place on the third and a link
// to a web address; an outline of two chapters, the second with a section below it.
void write_linked_pdf(const std::filesystem::path& file) {
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 200, 100);
    cairo_t* cr = cairo_create(surface);
    // Cairo writes a page's links only when something is drawn on it.
    cairo_rectangle(cr, 10, 20, 50, 15);
    cairo_fill(cr);
    cairo_tag_begin(cr, CAIRO_TAG_LINK, "rect=[10 20 50 15] dest='there'");
    cairo_tag_end(cr, CAIRO_TAG_LINK);
    cairo_tag_begin(cr, CAIRO_TAG_LINK, "rect=[100 70 60 10] uri='https://example.org/a'");
    cairo_tag_end(cr, CAIRO_TAG_LINK);
    const int one = cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, "One",
                                                  "page=1 pos=[0 0]", CAIRO_PDF_OUTLINE_FLAG_OPEN);
    (void)one;
    const int two = cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT, "Two",
                                                  "page=2 pos=[0 0]", CAIRO_PDF_OUTLINE_FLAG_OPEN);
    cairo_pdf_surface_add_outline(surface, two, "Two and a half", "page=3 pos=[0 40]",
                                  CAIRO_PDF_OUTLINE_FLAG_OPEN);
    cairo_show_page(cr);
    cairo_show_page(cr);
    cairo_tag_begin(cr, CAIRO_TAG_DEST, "name='there' x=0 y=60");
    cairo_tag_end(cr, CAIRO_TAG_DEST);
    cairo_rectangle(cr, 10, 20, 50, 15);
    cairo_fill(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(PdfDocument, GivesItsLinksAndOutlineWithTheirTargets) {
    TempDir dir("pdf");
    write_linked_pdf(dir / "linked.pdf");
    const PdfDocument document(dir / "linked.pdf");

    const std::vector<PdfLink> links = document.links(0);
    ASSERT_EQ(links.size(), 2u);
    const auto internal = links[0].uri.empty() ? links[0] : links[1];
    const auto external = links[0].uri.empty() ? links[1] : links[0];
    EXPECT_NEAR(internal.x0, 10, 0.5);
    EXPECT_NEAR(internal.y0, 20, 0.5);
    EXPECT_NEAR(internal.x1, 60, 0.5);
    EXPECT_NEAR(internal.y1, 35, 0.5);
    EXPECT_EQ(internal.target.page, 2);
    EXPECT_NEAR(internal.target.y, 60, 0.5);
    EXPECT_EQ(external.uri, "https://example.org/a");
    EXPECT_EQ(external.target.page, -1);
    EXPECT_TRUE(document.links(1).empty());

    const std::vector<PdfOutlineEntry> outline = document.outline();
    ASSERT_EQ(outline.size(), 3u);
    EXPECT_EQ(outline[0].title, "One");
    EXPECT_EQ(outline[0].level, 0);
    EXPECT_EQ(outline[0].target.page, 0);
    EXPECT_EQ(outline[1].title, "Two");
    EXPECT_EQ(outline[1].target.page, 1);
    EXPECT_EQ(outline[2].title, "Two and a half");
    EXPECT_EQ(outline[2].level, 1);
    EXPECT_EQ(outline[2].target.page, 2);
    EXPECT_NEAR(outline[2].target.y, 40, 0.5);

    EXPECT_THROW(document.links(7), PdfError);
}

TEST(PdfDocument, ADocumentWithoutLinksOrOutlineGivesNone) {
    TempDir dir("pdf");
    write_pdf(dir / "plain.pdf", 1);
    const PdfDocument document(dir / "plain.pdf");
    EXPECT_TRUE(document.links(0).empty());
    EXPECT_TRUE(document.outline().empty());
}

// The bytes the process holds from the allocator, small blocks and mapped ones.
std::size_t allocated_bytes() {
#ifdef __EMSCRIPTEN__
    // The browser build's allocator (dlmalloc) gives the older form of the same report.
    const struct mallinfo info = ::mallinfo();
#else
    const struct mallinfo2 info = ::mallinfo2();
#endif
    return std::size_t(info.uordblks) + std::size_t(info.hblkhd);
}

// A page too tall for an image fails after MuPDF has handed its pixels over.
// Over and over, that must neither keep the pixels nor upset MuPDF's own
// error handling for the pages after it.
// An outline nested far deeper than any reader's stack, or one whose entries lead back into
// themselves, is read to MAX_OUTLINE_DEPTH levels and cut there, and the caller is told.
TEST(PdfDocument, ADeepOrCircularOutlineIsCutAtTheDepthLimit) {
    TempDir dir("pdf");
    struct Case {
        const char* name;
        int depth;
        bool loop;
        std::size_t entries;
    };
    for (const Case& c : {Case{"deep", 60000, false, std::size_t(MAX_OUTLINE_DEPTH)},
                          Case{"circle", 3, true, 3}, Case{"shallow", 5, false, 5}}) {
        SCOPED_TRACE(c.name);
        write_file_atomic(dir / "outline.pdf", testing::deep_outline_pdf(c.depth, c.loop));
        const PdfDocument document(dir / "outline.pdf");
        bool cut = false;
        const std::vector<PdfOutlineEntry> outline = document.outline(&cut);
        ASSERT_EQ(outline.size(), c.entries);
        EXPECT_EQ(cut, c.entries < std::size_t(c.depth) || c.loop);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            EXPECT_EQ(outline[i].level, int(i));
            EXPECT_EQ(outline[i].title, "Level " + std::to_string(i));
            EXPECT_EQ(outline[i].target.page, 0);
        }
        EXPECT_EQ(document.page_count(), 1);
    }
}

TEST(PdfDocument, APageTooLargeForAnImageFailsAndLeavesTheDocumentUsable) {
    TempDir dir("pdf");
    const auto file = dir / "tall.pdf";
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 200, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_show_page(cr);
    cairo_pdf_surface_set_size(surface, 2, 40000);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    const PdfDocument document(file);
    ASSERT_EQ(document.page_count(), 2);
    ASSERT_GT(document.page_size(1, 1.0).height, 32767);
    EXPECT_ANY_THROW(document.render_page(1, 1.0));
    const std::size_t before = allocated_bytes();
    // Each failure used to keep a page's pixels (240 kB); more failures than
    // MuPDF's own stack of error handlers is deep.
    for (int i = 0; i < 300; ++i)
        EXPECT_ANY_THROW(document.render_page(1, 1.0));
    EXPECT_LT(allocated_bytes(), before + (8u << 20)) << "the failed pages were kept";
    EXPECT_EQ(document.render_page(0, 1.0).size(), (Size{200, 100}));
    EXPECT_THROW(document.render_page(5, 1.0), PdfError);
}

}  // namespace
}  // namespace kelvarium

namespace kelvarium {
namespace {

TEST(ShippedTheory, BothDocumentsRenderEveryPage) {
    for (const char* name : {"theory_en.pdf", "theory_ru.pdf"}) {
        const auto file = executable_directory() / "resources/_internal/theory" / name;
        const std::vector<Image> pages = render_all(file, 1.0);
        EXPECT_GE(pages.size(), 6u) << name;
        // The lesson, the teacher's notes and the physics in depth.
        EXPECT_LE(pages.size(), 100u) << name;
        for (const Image& page : pages) {
            // Screen pages of 130 x 100 mm at 72 pixels per inch, 368.5 x 283.5, with partial
            // pixels kept.
            EXPECT_NEAR(page.width(), 369, 1) << name;
            EXPECT_NEAR(page.height(), 284, 1) << name;
            int inked = 0;
            for (int y = 0; y < page.height(); y += 2) {
                for (int x = 0; x < page.width(); x += 2)
                    inked += page.pixel(x, y).r < 128;
            }
            EXPECT_GT(inked, 100) << name << ": every page carries text";
        }
    }
}

// The contents of each document lead to its sections, and every link inside it (the contents
// entries, references to sections and equations) lands on one of its pages.
TEST(ShippedTheory, OutlineAndLinksLeadIntoTheDocument) {
    for (const char* name : {"theory_en.pdf", "theory_ru.pdf"}) {
        const PdfDocument document(executable_directory() / "resources/_internal/theory" / name);
        const std::vector<PdfOutlineEntry> outline = document.outline();
        ASSERT_GE(outline.size(), 9u) << name;
        int previous = 0;
        for (const PdfOutlineEntry& entry : outline) {
            EXPECT_FALSE(entry.title.empty()) << name;
            EXPECT_GE(entry.target.page, previous) << name << ": " << entry.title;
            EXPECT_LT(entry.target.page, document.page_count()) << name << ": " << entry.title;
            previous = entry.target.page;
        }
        int internal = 0;
        for (int page = 0; page < document.page_count(); ++page) {
            for (const PdfLink& link : document.links(page)) {
                if (!link.uri.empty())
                    continue;
                ++internal;
                EXPECT_GE(link.target.page, 0) << name << " page " << page + 1;
                EXPECT_LT(link.target.page, document.page_count()) << name << " page " << page + 1;
            }
        }
        EXPECT_GT(internal, 20) << name << ": the contents and the references are links";
    }
}

}  // namespace
}  // namespace kelvarium
