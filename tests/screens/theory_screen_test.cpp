/*
 * Tests the theory screen by giving each test its own copy of the resources and writing small PDF
 * files with cairo into its theory folder. Each test then builds the app with the theory screen
 * active, pushes SDL mouse, wheel and key events, and runs frames. After that it checks the
 * screen's public fields, its helper methods and the pixels of the app surface. The prepare
 * callback has to run before make_app, because the screen reads its document the first time it is
 * shown. Parameterised suites list cases for zoom, keys, panning, status messages, matching pages
 * across languages and typed page numbers, and the last tests measure rendering and resident
 * memory.
 */
#include "screens/theory_screen.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pdf_document.h"
#include "screens/demo_screen.h"
#include "screens/menu_screen.h"
#include "screens/screen_test_support.h"
#include "shell/language.h"
#include "support/app_fixture.h"
#include "support/pdf_writer.h"
#include "support/sanitizers.h"

namespace kelvarium::testing {
namespace {

namespace fs = std::filesystem;

// Page i is filled edge to edge with PAGE_COLORS[i % 3].
constexpr Color PAGE_COLORS[] = {{230, 40, 40}, {40, 200, 60}, {40, 60, 230}};

// A document of `pages` pages of width x height points (rendered at 2.0:
// twice as many pixels).
void write_pdf(const fs::path& file, int pages, double width = 300, double height = 424) {
    // Width and height are in PDF points; the screen renders at twice that, so the default 300 x
    // 424 point page becomes the 600 x 848 pixel page the zoom tests expect.
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), width, height);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < pages; ++i) {
        // Pages cycle through red, green and blue, so any two neighbouring pages differ and
        // shown_page_color can tell which page is on show.
        const Color c = PAGE_COLORS[i % 3];
        cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
        cairo_paint(cr);
        cairo_show_page(cr);
    }
    // The context is released before the surface, and the PDF is only complete once its surface's
    // last reference is gone, so the file can be read only after this function returns.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// A well-formed document whose page tree is empty.
void write_pdf_without_pages(const fs::path& file) {
    // Object 1 is the catalog and object 2 the page tree it points to; their numbers come from
    // their place in this array.
    const std::string objects[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                   "<< /Type /Pages /Kids [] /Count 0 >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        // The byte offset is taken before the object is appended, so it is where "N 0 obj" starts,
        // which is what the cross-reference table must give.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The table covers objects 0 to 2; entry 0 is the usual head of the free list, with generation
    // 65535.
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[32];
        // Each cross-reference entry must be exactly 20 bytes: a ten-digit offset, a five-digit
        // generation, the "n" flag, and the spaces and newline between them.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    // startxref gives the byte offset of the "xref" keyword, recorded before the table was
    // appended; /Size 3 matches the three table entries.
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    write_file_atomic(file, pdf);
}

// Fixture that starts the app on the theory screen and samples what that screen drew.
class TheoryScreenTest : public AppTest {
  protected:
    // Starts in `language` with the theory folder prepared by `prepare`.
    TheoryScreen& start(const std::function<void(const fs::path& theory)>& prepare,
                        Size size = {1024, 640}, const std::string& language = "eng") {
        // The copy's config is edited to the wanted language before the app exists, so the screen
        // opens that language's document from its first frame.
        const auto root = use_resource_copy([&](Json& config) { config["language"] = language; });
        // An empty prepare, as in start({}), leaves the documents that ship with the resources in
        // place.
        if (prepare)
            prepare(root / "_internal/theory");
        make_app(size);
        // The onboarding flag is set and the active screen is set directly, without going through
        // the menu.
        app->onboarding_menu_done = true;
        app->active_screen = app->theory_screen.get();
        frame();  // the screen opens its document when it is first shown
        return *app->theory_screen;
    }
    // Both documents replaced by `pages` pages of 600 x 848 pixels.
    TheoryScreen& start_with_pages(int pages, Size size = {1024, 640}) {
        // Writes both language files, so a later language switch also finds a readable document of
        // the same shape.
        return start(
            [pages](const fs::path& theory) {
                write_pdf(theory / "theory_en.pdf", pages);
                write_pdf(theory / "theory_ru.pdf", pages);
            },
            size);
    }
    Color shown_page_color() {
        // The frame first draws the current state, so a page turned just before is already on the
        // surface.
        frame();
        const IntRect& view = app->theory_screen->page_view_rect;
        // The pixel is sampled 20 pixels below the top of the view, on the page's centre line,
        // which lies inside the page at every zoom these tests use.
        return surface_pixel(app->screen, view.center_x(), view.y + 20);
    }
    std::string label_text_for(const std::string& text) {
        // The label's text is checked through its width: the label rect must be exactly as wide as
        // the expected text measured in the same font.
        return std::to_string(app->theory_screen->label_font->text_width(text));
    }
};

// Fixes the card layout of a 1024 x 640 window: margins, the page view, the button row and the
// zoom card beside the page.
TEST_F(TheoryScreenTest, LayoutAt1024x640) {
    TheoryScreen& theory = start_with_pages(3);
    EXPECT_EQ(theory.content_rect, (IntRect{51, 27, 922, 487}));
    // The page leaves a column on its right for the zoom card, which never covers it.
    EXPECT_EQ(theory.page_view_rect, (IntRect{102, 62, 528, 324}));
    // The buttons' top is 640 − 40 − 60 = 540, which puts their 60-pixel height 40 pixels above
    // the window's bottom edge.
    EXPECT_EQ(theory.prev_button->rect, (IntRect{51, 540, 110, 60}));
    EXPECT_EQ(theory.next_button->rect, (IntRect{863, 540, 110, 60}));
    // The menu button spans 358 to 665, so its centre of about 511 is the window's centre.
    EXPECT_EQ(theory.menu_button->rect, (IntRect{358, 540, 307, 60}));
    for (const Button* button : {&*theory.prev_button, &*theory.menu_button, &*theory.next_button})
        EXPECT_EQ(button->font.pixel_size(), 27);
    // The card starts 28 pixels right of the page view's right edge, 102 + 528 = 630, and ends at
    // 658 + 204 = 862, inside the content's right edge at 973.
    EXPECT_EQ(theory.zoom_slider->card_rect, (IntRect{630 + 28, 62, 204, 90}));
    EXPECT_LE(theory.zoom_slider->card_rect.right(), theory.content_rect.right());
    EXPECT_EQ(theory.zoom_slider->label_font.pixel_size(), 16);
    EXPECT_EQ(theory.zoom_slider->value_font.pixel_size(), 20);
    EXPECT_EQ(theory.zoom_slider->track_height, 8);
    // The page label is centred in the card's strip below the page view (386 to 514).
    ASSERT_TRUE(theory.page_label_rect);
    const int h = theory.page_label_rect->h;
    // With the view ending at 62 + 324 = 386 and the content at 27 + 487 = 514, the label's strip
    // is 128 pixels high and the label sits at equal distance from both ends.
    EXPECT_EQ(theory.page_label_rect->y, 386 + (128 - h) / 2);
    EXPECT_LT(theory.page_label_rect->bottom(), theory.content_rect.bottom());
    EXPECT_LE(std::abs(theory.page_label_rect->center_x() - 512), 1);
}

TEST_F(TheoryScreenTest, SmallWindowIsLaidOutAs900x620) {
    TheoryScreen& theory = start_with_pages(1);
    // The window is resized below 900 x 620; the expected numbers show that layout is still
    // computed for a 900 x 620 window.
    theory.on_window_resize({800, 600});
    // margin_x 72, margin_top 49, content 756 x 421.
    EXPECT_EQ(theory.content_rect, (IntRect{42, 25, 816, 469}));
    // 620 − 40 − 60 = 520: the buttons are placed for the 620-pixel height, not for the real 600.
    EXPECT_EQ(theory.prev_button->rect.y, 620 - 40 - 60);
}

// One zoom case: the zoom set, the pixel size the first page is expected to take, and the expected
// vertical scroll limit.
struct ZoomCase {
    double zoom;
    Size page;
    int limit;
    // Gives each instance a readable name in gtest's output instead of a byte dump.
    friend void PrintTo(const ZoomCase& c, std::ostream* os) { *os << "zoom " << c.zoom; }
};

class TheoryZoomTest : public TheoryScreenTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(TheoryZoomTest, PageIsFittedByHeightAndZoomed) {
    TheoryScreen& theory = start_with_pages(2);
    ASSERT_EQ(theory.page_sizes.front(), (Size{600, 848}));
    // The zoom is set directly, so on_window_resize has to run to lay the scaled pages out again
    // with it.
    theory.page_zoom = GetParam().zoom;
    theory.on_window_resize(app->window_size);
    const IntRect& rect = theory.scaled_pages.front().rect;
    EXPECT_EQ((Size{rect.w, rect.h}), GetParam().page);
    // The scaled page starts at the top of the view and is centred across it within a pixel.
    EXPECT_EQ(rect.y, theory.page_view_rect.y);
    EXPECT_LE(std::abs(rect.center_x() - theory.page_view_rect.center_x()), 1);
    EXPECT_EQ(theory.page_scroll_limit, GetParam().limit);
    frame();
    // After a frame the image of the page on show has exactly the laid-out size, so it is drawn
    // without further scaling.
    EXPECT_EQ(theory._current_page_image().size(), GetParam().page);
}

// At zoom 1.0 the 848-pixel page fills the 324-pixel-high view at 292 pixels, so nothing scrolls.
// The limit is the scaled height less the view's 324: 408 − 324 = 84 at 1.4 and 700 − 324 = 376 at
// 2.4.
INSTANTIATE_TEST_SUITE_P(Zooms, TheoryZoomTest,
                         ::testing::Values(ZoomCase{1.0, {206, 292}, 0},
                                           ZoomCase{1.4, {289, 408}, 84},
                                           ZoomCase{2.4, {495, 700}, 376}));

// At the default zoom of 1.4 the limit is 84. A notch away from the user at the top does nothing,
// a notch towards the user adds 48, the next is clamped from 96 to 84, a third stays at 84, and
// one notch back gives 84 − 48 = 36.
TEST_F(TheoryScreenTest, WheelScrollsInStepsUpToTheLimit) {
    TheoryScreen& theory = start_with_pages(2);
    ASSERT_EQ(theory.page_scroll_limit, 84);
    push_wheel(1, 500, 200);
    frame();
    EXPECT_EQ(theory.page_scroll, 0);
    push_wheel(-1, 500, 200);
    frame();
    EXPECT_EQ(theory.page_scroll, 48);
    push_wheel(-1, 500, 200);
    frame();
    EXPECT_EQ(theory.page_scroll, 84);
    push_wheel(-1, 500, 200);
    frame();
    EXPECT_EQ(theory.page_scroll, 84);
    push_wheel(1, 500, 200);
    frame();
    EXPECT_EQ(theory.page_scroll, 36);
}

// Sets the scroll to its limit and checks that the page draws only inside its view.
TEST_F(TheoryScreenTest, ScrolledPageIsClippedToItsView) {
    TheoryScreen& theory = start_with_pages(1);
    theory.page_scroll = 84;
    frame();
    const IntRect& view = theory.page_view_rect;
    const int x = view.center_x();
    // One pixel inside the view shows the page colour; two pixels above it and one pixel below it
    // show white, so no part of the scrolled page spills out.
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, x, view.y + 1), PAGE_COLORS[0], 3));
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, x, view.y - 2), {255, 255, 255}, 0));
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, x, view.bottom() + 1), {255, 255, 255}, 0));
}

TEST_F(TheoryScreenTest, ButtonsTurnPagesWithinTheDocument) {
    TheoryScreen& theory = start_with_pages(3);
    const IntRect prev = theory.prev_button->rect;
    const IntRect next = theory.next_button->rect;
    EXPECT_TRUE(colors_near(shown_page_color(), PAGE_COLORS[0], 3));
    // Prev on the first page is a no-op; the offsets of 5 pixels land inside the button's corner.
    push_click(prev.x + 5, prev.y + 5);  // on the first page
    frame();
    EXPECT_EQ(theory.page_index, 0);
    theory.page_scroll = 50;
    // A right button press also turns the page, and the turn brings the scroll of 50 back to the
    // top.
    push_click(next.x + 5, next.y + 5, SDL_BUTTON_RIGHT);
    frame();
    EXPECT_EQ(theory.page_index, 1);
    EXPECT_EQ(theory.page_scroll, 0);
    EXPECT_TRUE(colors_near(shown_page_color(), PAGE_COLORS[1], 3));
    EXPECT_EQ(std::to_string(theory.page_label_rect->w), label_text_for("Page 2/3"));
    push_click(next.x + 5, next.y + 5);
    // Two queued clicks from page 1: the first reaches the last page (index 2) and the second does
    // nothing.
    push_click(next.x + 5, next.y + 5);  // on the last page
    frame();
    EXPECT_EQ(theory.page_index, 2);
    // The middle button turns back as well.
    push_click(prev.x + 5, prev.y + 5, SDL_BUTTON_MIDDLE);
    frame();
    EXPECT_EQ(theory.page_index, 1);
}

TEST_F(TheoryScreenTest, WheelOverTheNextButtonTurnsThePageAndScrolls) {
    TheoryScreen& theory = start_with_pages(2);
    const IntRect next = theory.next_button->rect;
    // One notch towards the user with the pointer over the next button turns to page 1.
    push_wheel(-1, next.x + 5, next.y + 5);
    frame();
    EXPECT_EQ(theory.page_index, 1);
}

TEST_F(TheoryScreenTest, OnePageDocumentShowsOneOfOne) {
    TheoryScreen& theory = start_with_pages(1);
    EXPECT_EQ(std::to_string(theory.page_label_rect->w), label_text_for("Page 1/1"));
    // Both next_page and last_page are no-ops on a document of one page.
    theory.next_page();
    theory.last_page();
    EXPECT_EQ(theory.page_index, 0);
}

TEST_F(TheoryScreenTest, MenuButtonKeepsPageAndZoomForTheNextVisit) {
    TheoryScreen& theory = start_with_pages(3);
    theory.next_page();
    theory.page_zoom = 2.0;
    theory.on_window_resize(app->window_size);
    // (500, 560) lies inside the menu button, which spans 358 to 665 across and 540 to 600 down.
    push_click(500, 560);
    frame();
    EXPECT_EQ(app->active_screen, app->menu_screen.get());
    EXPECT_EQ(theory.page_index, 1);
    EXPECT_DOUBLE_EQ(theory.page_zoom, 2.0);
}

// ---- Keys, the wheel at a page's end, the scroll bar ------------------------------

class TheoryReadingTest : public TheoryScreenTest {
  protected:
    // Five pages of 600 x 848 pixels: at 1024 x 640 and zoom 1.4 each scrolls by 84 pixels.
    void SetUp() override {
        // Runs the base SetUp before start, so the app fixture is ready when the five-page
        // documents are written.
        TheoryScreenTest::SetUp();
        theory = &start_with_pages(5);
        // The screen's clock is replaced by clock_ms, so key repeats and wheel resistance depend
        // only on the times the tests set.
        theory->now_ms = [this] { return clock_ms; };
    }
    // Pushes one key press, marked as an auto-repeat when asked, and runs the frame that handles
    // it.
    void key(SDL_Keycode sym, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        event.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&event);
        frame();
    }
    void wheel(int amount) {
        // The wheel is turned over the middle of the page view, where a notch scrolls or turns the
        // page.
        push_wheel(amount, theory->page_view_rect.center_x(), theory->page_view_rect.center_y());
        frame();
    }
    TheoryScreen* theory = nullptr;
    // A fixed starting time that the tests move forward by hand.
    std::uint64_t clock_ms = 100000;
};

// One key case: the page and scroll to start from, the key, and where it is expected to leave the
// reader.
struct KeyCase {
    const char* name;
    SDL_Keycode key;
    int page;
    int scroll;
    int expected_page;
    int expected_scroll;
};

class TheoryKeyTest : public TheoryReadingTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TheoryKeyTest, KeyMovesThroughTheDocument) {
    const KeyCase& c = GetParam();
    // go_to_page runs first, then the scroll is set, so the scroll is not undone by the page
    // change.
    theory->go_to_page(c.page);
    theory->page_scroll = c.scroll;
    key(c.key);
    EXPECT_EQ(theory->page_index, c.expected_page);
    EXPECT_EQ(theory->page_scroll, c.expected_scroll);
}

// Left and Right always turn the page and bring the scroll back to the top. PageDown scrolls a
// whole view first, 0 to 84, clamped by the 84 limit, and turns only once at the bottom. PageUp at
// the top goes to the previous page's bottom, Down and Up move one 48-pixel step, and Home and End
// go to the first and last page.
INSTANTIATE_TEST_SUITE_P(
    Keys, TheoryKeyTest,
    ::testing::Values(
        KeyCase{"Right", SDLK_RIGHT, 1, 40, 2, 0}, KeyCase{"Space", SDLK_SPACE, 1, 0, 2, 0},
        KeyCase{"RightOnTheLastPage", SDLK_RIGHT, 4, 0, 4, 0},
        KeyCase{"Left", SDLK_LEFT, 1, 40, 0, 0}, KeyCase{"Backspace", SDLK_BACKSPACE, 1, 0, 0, 0},
        KeyCase{"LeftOnTheFirstPage", SDLK_LEFT, 0, 0, 0, 0},
        KeyCase{"PageDownScrollsAViewFirst", SDLK_PAGEDOWN, 1, 0, 1, 84},
        KeyCase{"PageDownAtTheBottomTurns", SDLK_PAGEDOWN, 1, 84, 2, 0},
        KeyCase{"PageUpScrollsAViewFirst", SDLK_PAGEUP, 1, 84, 1, 0},
        KeyCase{"PageUpAtTheTopTurnsToTheBottom", SDLK_PAGEUP, 1, 0, 0, 84},
        KeyCase{"PageUpOnTheFirstPageStays", SDLK_PAGEUP, 0, 0, 0, 0},
        KeyCase{"Down", SDLK_DOWN, 1, 0, 1, 48}, KeyCase{"Up", SDLK_UP, 1, 84, 1, 36},
        KeyCase{"Home", SDLK_HOME, 3, 20, 0, 0}, KeyCase{"End", SDLK_END, 1, 0, 4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One zoom step is 0.05: Equals gives 1.45, the two Plus keys give 1.55, Minus gives 1.5, and 0
// returns to the default of 1.4.
TEST_F(TheoryReadingTest, PlusMinusAndZeroZoomByOneStep) {
    key(SDLK_EQUALS);
    EXPECT_NEAR(theory->page_zoom, 1.45, 1e-9);
    key(SDLK_KP_PLUS);
    key(SDLK_PLUS);
    EXPECT_NEAR(theory->page_zoom, 1.55, 1e-9);
    // The slider shows the zoom that the keys set.
    EXPECT_NEAR(theory->zoom_slider->getValue(), 1.55, 1e-9);
    key(SDLK_MINUS);
    EXPECT_NEAR(theory->page_zoom, 1.5, 1e-9);
    key(SDLK_0);
    EXPECT_NEAR(theory->page_zoom, 1.4, 1e-9);
    // Forty steps down from 1.4 would go far below the lowest zoom; they stop at 0.8, twelve steps
    // down.
    for (int i = 0; i < 40; ++i)
        key(SDLK_KP_MINUS);
    EXPECT_NEAR(theory->page_zoom, 0.8, 1e-9);
}

TEST_F(TheoryReadingTest, EscapeGoesBackToTheMenu) {
    key(SDLK_ESCAPE);
    EXPECT_EQ(app->active_screen, app->menu_screen.get());
}

TEST_F(TheoryReadingTest, AHeldKeyTurnsPagesAtAReadablePace) {
    // The counts below depend on a repeat gap of 200 ms, so the test stops compiling if that
    // constant changes.
    static_assert(TheoryScreen::KEY_REPEAT_MS == 200);
    key(SDLK_RIGHT);
    EXPECT_EQ(theory->page_index, 1);
    // Held for half a second, repeated thirty times a second: the repeats 231 and 462 ms after
    // the press turn a page each, the other thirteen nothing.
    for (int i = 0; i < 15; ++i) {
        // Repeats come 33 ms apart. After the turn at 231 ms the next repeat allowed is the first
        // at or past 431, which is the one at 462. The fifteenth repeat, at 495, is too early for
        // a third turn.
        clock_ms += 33;
        key(SDLK_RIGHT, true);
    }
    EXPECT_EQ(theory->page_index, 3);
    // A new press is never held back.
    key(SDLK_LEFT);
    EXPECT_EQ(theory->page_index, 2);
}

// Two notches take page 1 from 0 through 48 to its limit of 84. The third is only resistance, and
// the fourth turns to the top of page 2; going up works the same way.
TEST_F(TheoryReadingTest, WheelPastTheBottomTurnsToTheNextPageAfterAResistance) {
    theory->go_to_page(1);
    wheel(-1);
    wheel(-1);
    ASSERT_EQ(theory->page_scroll, 84);
    wheel(-1);
    EXPECT_EQ(theory->page_index, 1) << "the first notch past the end is resisted";
    wheel(-1);
    EXPECT_EQ(theory->page_index, 2);
    EXPECT_EQ(theory->page_scroll, 0);
    // And up past the top, to the previous page's bottom.
    wheel(1);
    EXPECT_EQ(theory->page_index, 2);
    wheel(1);
    EXPECT_EQ(theory->page_index, 1);
    EXPECT_EQ(theory->page_scroll, 84);
}

// Shows what starts the resistance again: notches more than the resistance time apart, or a notch
// in the other direction.
TEST_F(TheoryReadingTest, ResistanceStartsAgainAfterAPauseOrATurnBack) {
    theory->go_to_page(1);
    theory->page_scroll = 84;
    wheel(-1);
    // With the clock moved past WHEEL_RESISTANCE_MS, the next notch counts as a first notch again
    // instead of a second.
    clock_ms += TheoryScreen::WHEEL_RESISTANCE_MS + 1;
    wheel(-1);
    EXPECT_EQ(theory->page_index, 1) << "notches far apart do not add up";
    // A notch up moves 84 to 36 and one down returns to 84. The next notch past the end is
    // resisted again, and only the one after it turns the page.
    wheel(1);
    wheel(-1);
    wheel(-1);
    EXPECT_EQ(theory->page_index, 1) << "scrolling back up starts the resistance anew";
    wheel(-1);
    EXPECT_EQ(theory->page_index, 2);
}

TEST_F(TheoryReadingTest, WheelOnAPageThatFitsTurnsItAndStopsAtTheEnds) {
    // At zoom 1.0 the page fits its view, so the scroll limit is 0 and each notch starts at an
    // end.
    theory->set_zoom(1.0);
    ASSERT_EQ(theory->page_scroll_limit, 0);
    // Up on the first page has no page to turn to. Down turns only on the second notch, because
    // the first is resisted.
    wheel(1);
    wheel(1);
    EXPECT_EQ(theory->page_index, 0);
    wheel(-1);
    wheel(-1);
    EXPECT_EQ(theory->page_index, 1);
    theory->go_to_page(4);
    wheel(-1);
    wheel(-1);
    EXPECT_EQ(theory->page_index, 4);
}

// The vertical bar sits between the page view and the zoom card and is as tall as the view.
TEST_F(TheoryReadingTest, ScrollBarShowsThePlaceAndFollowsADrag) {
    const Color thumb_color{140, 152, 190};
    const IntRect track = theory->scroll_track;
    EXPECT_GE(track.x, theory->page_view_rect.right());
    EXPECT_LE(track.right(), theory->zoom_slider->card_rect.x);
    EXPECT_EQ(track.h, theory->page_view_rect.h);
    // 324 of 408 pixels in view: the thumb takes 79 % of the track, at its top.
    ScrollBar bar = theory->_scroll_bar();
    EXPECT_EQ(bar.thumb.y, track.y);
    // The thumb is the view's share of the page: 324 × 324 / 408 gives 257 pixels in integer
    // division.
    EXPECT_EQ(bar.thumb.h, track.h * 324 / 408);
    frame();
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, track.center_x(), bar.thumb.center_y()),
                            thumb_color, 3));

    // Dragged by its middle to the bottom, and past it.
    push_mouse_event(SDL_MOUSEBUTTONDOWN, track.center_x(), bar.thumb.center_y());
    // Moving 500 pixels below the thumb's middle overshoots the track, so the scroll is clamped at
    // 84 and the thumb's bottom meets the track's bottom.
    push_mouse_event(SDL_MOUSEMOTION, track.center_x(), bar.thumb.center_y() + 500);
    frame();
    EXPECT_EQ(theory->page_scroll, 84);
    EXPECT_EQ(theory->_scroll_bar().thumb.bottom(), track.bottom());
    push_mouse_event(SDL_MOUSEBUTTONUP, track.center_x(), track.bottom());
    // Motion after the button-up has to leave the scroll alone.
    push_mouse_event(SDL_MOUSEMOTION, track.center_x(), track.y);
    frame();
    EXPECT_EQ(theory->page_scroll, 84) << "the drag ended with the release";

    // A press on the track above the thumb brings the thumb there; beside the thin track
    // counts too.
    push_mouse_event(SDL_MOUSEBUTTONDOWN, track.x - 3, track.y + 2);
    frame();
    EXPECT_EQ(theory->page_scroll, 0);
    EXPECT_EQ(theory->page_index, 0);
}

TEST_F(TheoryReadingTest, NoScrollBarWhenThePageFits) {
    // At zoom 1.0 nothing scrolls, so the track area stays white and a press on it does not start
    // a drag.
    theory->set_zoom(1.0);
    frame();
    const IntRect track = theory->scroll_track;
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, track.center_x(), track.center_y()),
                            {255, 255, 255}, 0));
    push_mouse_event(SDL_MOUSEBUTTONDOWN, track.center_x(), track.bottom() - 2);
    frame();
    EXPECT_FALSE(theory->_bar_dragging);
    EXPECT_EQ(theory->page_scroll, 0);
}

// ---- Pages wider than their view, and the reading mode ---------------------------------

constexpr Color EDGE_COLOR{230, 40, 40};
// BODY_COLOR fills the whole page; EDGE_COLOR is the band along its left edge.
constexpr Color BODY_COLOR{40, 60, 230};

// `pages` landscape pages of 424 x 300 points, blue with a red band along their left edge a
// tenth of the page wide.
void write_wide_pdf(const fs::path& file, int pages) {
    // A landscape page of 424 x 300 points, 848 x 600 pixels once rendered at twice its size.
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 424, 300);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < pages; ++i) {
        cairo_set_source_rgb(cr, BODY_COLOR.r / 255.0, BODY_COLOR.g / 255.0, BODY_COLOR.b / 255.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, EDGE_COLOR.r / 255.0, EDGE_COLOR.g / 255.0, EDGE_COLOR.b / 255.0);
        // The band is 42.4 points wide, a tenth of the 424-point width, from the left edge across
        // the full height.
        cairo_rectangle(cr, 0, 0, 42.4, 300);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

class TheoryPanTest : public TheoryReadingTest {
  protected:
    // Five wide pages at 1024 x 640, zoomed to 2.4: 991 pixels wide in a view of 528.
    void SetUp() override {
        // Calls TheoryScreenTest::SetUp rather than TheoryReadingTest's own SetUp, so the five
        // tall pages are never written and the wide ones take their place.
        TheoryScreenTest::SetUp();
        theory = &start([](const fs::path& dir) {
            write_wide_pdf(dir / "theory_en.pdf", 5);
            write_wide_pdf(dir / "theory_ru.pdf", 5);
        });
        theory->now_ms = [this] { return clock_ms; };
        // At 2.4 the page fitted to the 324-pixel view height becomes 991 pixels wide, which
        // leaves 991 − 528 = 463 pixels of pan.
        theory->set_zoom(2.4);
        frame();
    }
    Color at_view(int dx, int dy = 20) {
        // A redraw is requested before the frame, so the sample reflects page_pan and page_scroll
        // as the test set them directly.
        app->request_redraw();
        frame();
        const IntRect& view = theory->page_view_rect;
        return surface_pixel(app->screen, view.x + dx, view.y + dy);
    }
};

// A wide page starts at pan 0, flush with the view's left edge, where the red band shows. At the
// pan limit of 463 the band has moved out of view on the left and both edges of the view show
// blue.
TEST_F(TheoryPanTest, AWidePageStartsAtItsLeftEdgeAndPansToItsRightEdge) {
    const IntRect& view = theory->page_view_rect;
    const IntRect& page = theory->scaled_pages[0].rect;
    ASSERT_GT(page.w, view.w);
    EXPECT_EQ(page.x, view.x);
    EXPECT_EQ(theory->page_pan_limit, page.w - view.w);
    // A zoom keeps the share of the width the page was moved by: 2.4 was reached from the
    // middle of a narrower page.
    theory->page_pan = 0;
    EXPECT_TRUE(colors_near(at_view(2), EDGE_COLOR, 3));
    theory->page_pan = theory->page_pan_limit;
    EXPECT_TRUE(colors_near(at_view(2), BODY_COLOR, 3));
    EXPECT_TRUE(colors_near(at_view(view.w - 2), BODY_COLOR, 3));
}

TEST_F(TheoryPanTest, DraggingThePageMovesItBothWaysWithinItsLimits) {
    // Dragging moves the page with the pointer: pointer 60 left and 30 up takes the pan from 100
    // to 160 and the scroll from 0 to 30.
    theory->page_pan = 100;
    const IntRect& view = theory->page_view_rect;
    const Point from{view.center_x(), view.center_y()};
    push_mouse_event(SDL_MOUSEBUTTONDOWN, from.x, from.y);
    push_mouse_event(SDL_MOUSEMOTION, from.x - 60, from.y - 30);
    frame();
    EXPECT_EQ(theory->page_pan, 160);
    EXPECT_EQ(theory->page_scroll, 30);
    // A move 5000 pixels right and down clamps both the pan and the scroll at 0.
    push_mouse_event(SDL_MOUSEMOTION, from.x + 5000, from.y + 5000);
    frame();
    EXPECT_EQ(theory->page_pan, 0);
    EXPECT_EQ(theory->page_scroll, 0);
    push_mouse_event(SDL_MOUSEBUTTONUP, from.x, from.y);
    // After the release, a 300-pixel move neither pans nor counts as a swipe to another page.
    push_mouse_event(SDL_MOUSEMOTION, from.x - 300, from.y);
    frame();
    EXPECT_EQ(theory->page_pan, 0) << "the release lets the page go";
    EXPECT_EQ(theory->page_index, 0);
}

TEST_F(TheoryPanTest, ShiftAndTheWheelOrASidewaysWheelPan) {
    theory->page_pan = 100;
    // With Shift held, a notch towards the user pans right by one SCROLL_STEP and leaves the
    // vertical scroll alone.
    SDL_SetModState(KMOD_LSHIFT);
    wheel(-1);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(theory->page_pan, 100 + TheoryScreen::SCROLL_STEP);
    EXPECT_EQ(theory->page_scroll, 0);
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    // A horizontal wheel notch with x = −1 pans back left by one step, to 100, without turning the
    // page.
    event.wheel.x = -1;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
    frame();
    EXPECT_EQ(theory->page_pan, 100);
    EXPECT_EQ(theory->page_index, 0);
}

// One arrow case: the page, whether it starts at the right end of its pan, and the page and pan
// expected after the key.
struct PanKeyCase {
    const char* name;
    SDL_Keycode key;
    int page;
    bool at_right_end;
    int expected_page;
    // The pan expected, given the pan limit and one step across.
    int (*expected_pan)(int limit, int step);
};

class TheoryPanKeyTest : public TheoryPanTest, public ::testing::WithParamInterface<PanKeyCase> {};

TEST_P(TheoryPanKeyTest, ArrowsPanAndTurnThePageOnlyFromItsEdge) {
    const PanKeyCase& c = GetParam();
    theory->go_to_page(c.page);
    const int limit = theory->page_pan_limit;
    // One arrow step pans a third of the view, 528 / 3 = 176 pixels. The assert keeps that apart
    // from the 463 limit, so the cases can tell a step from a jump to an end.
    const int step = theory->page_view_rect.w / 3;
    ASSERT_GT(limit, step);
    theory->page_pan = c.at_right_end ? limit : 0;
    key(c.key);
    EXPECT_EQ(theory->page_index, c.expected_page);
    EXPECT_EQ(theory->page_pan, c.expected_pan(limit, step));
}

// An arrow pans one step while the page has more width in its direction. From the edge it turns,
// landing on the near edge of the next page or the far edge of the previous one. Space turns
// wherever the pan is.
INSTANTIATE_TEST_SUITE_P(
    Keys, TheoryPanKeyTest,
    ::testing::Values(
        PanKeyCase{"RightPansFirst", SDLK_RIGHT, 1, false, 1, [](int, int step) { return step; }},
        PanKeyCase{"RightAtTheRightEdgeTurnsToTheNextPagesLeftEdge", SDLK_RIGHT, 1, true, 2,
                   [](int, int) { return 0; }},
        PanKeyCase{"RightOnTheLastPagesEdgeStays", SDLK_RIGHT, 4, true, 4,
                   [](int limit, int) { return limit; }},
        PanKeyCase{"LeftPansFirst", SDLK_LEFT, 1, true, 1,
                   [](int limit, int step) { return limit - step; }},
        PanKeyCase{"LeftAtTheLeftEdgeTurnsToThePreviousPagesRightEdge", SDLK_LEFT, 1, false, 0,
                   [](int limit, int) { return limit; }},
        PanKeyCase{"SpaceTurnsWherever", SDLK_SPACE, 1, false, 2, [](int, int) { return 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TheoryPanTest, TheBarBelowThePageShowsThePlaceAndFollowsADrag) {
    // The horizontal bar lies below the view, as wide as it, and above the page label.
    const IntRect track = theory->pan_track;
    const IntRect& view = theory->page_view_rect;
    EXPECT_GT(track.y, view.bottom());
    EXPECT_EQ(track.w, view.w);
    ASSERT_TRUE(theory->page_label_rect);
    EXPECT_LT(track.bottom(), theory->page_label_rect->y);
    theory->page_pan = 0;
    ScrollBar bar = theory->_pan_bar();
    EXPECT_EQ(bar.thumb.x, track.x);
    // Thumb width is the visible share of the page: 528 × 528 / 991 gives 281 pixels.
    EXPECT_EQ(bar.thumb.w, track.w * view.w / theory->scaled_pages[0].rect.w);
    frame();
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, bar.thumb.center_x(), track.center_y()),
                            {140, 152, 190}, 3));
    push_mouse_event(SDL_MOUSEBUTTONDOWN, bar.thumb.center_x(), track.center_y());
    // A drag 2000 pixels right overshoots the track and clamps the pan at its limit, with the
    // thumb's right edge on the track's.
    push_mouse_event(SDL_MOUSEMOTION, bar.thumb.center_x() + 2000, track.center_y());
    frame();
    EXPECT_EQ(theory->page_pan, theory->page_pan_limit);
    EXPECT_EQ(theory->_pan_bar().thumb.right(), track.right());
    push_mouse_event(SDL_MOUSEBUTTONUP, track.right(), track.center_y());
    // A press on the track left of the thumb, just above the thin track, brings it there.
    push_mouse_event(SDL_MOUSEBUTTONDOWN, track.x + 1, track.y - 2);
    push_mouse_event(SDL_MOUSEBUTTONUP, track.x + 1, track.y - 2);
    frame();
    EXPECT_EQ(theory->page_pan, 0);
    EXPECT_EQ(theory->page_index, 0);
}

TEST_F(TheoryReadingTest, APageThatFitsItsWidthDoesNotPan) {
    // At the default zoom a tall page is narrower than its view, so the pan limit stays 0.
    ASSERT_LE(theory->scaled_pages[0].rect.w, theory->page_view_rect.w);
    EXPECT_EQ(theory->page_pan_limit, 0);
    // Shift turns the wheel sideways, and with nothing to pan the notch has no effect at all.
    SDL_SetModState(KMOD_LSHIFT);
    wheel(-1);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(theory->page_pan, 0);
    EXPECT_EQ(theory->page_scroll, 0) << "Shift turns the wheel sideways only";
}

TEST_F(TheoryPanTest, ReadingModeFitsThePageToTheWindowsWidthAndKeysStillWork) {
    const IntRect card_view = theory->page_view_rect;
    theory->go_to_page(1);
    theory->page_scroll = theory->page_scroll_limit;
    // F switches to the reading mode, whose view uses nearly the whole window: more than 921 of
    // its 1024 pixels across and taller than the card's view.
    key(SDLK_f);
    ASSERT_TRUE(theory->reading_mode);
    const IntRect& view = theory->page_view_rect;
    EXPECT_GT(view.w, 1024 * 9 / 10);
    EXPECT_GT(view.h, card_view.h);
    EXPECT_LE(view.right(), 1024);
    // 2.4 times the fitted page would be wider than the window: it is as wide as the view.
    EXPECT_DOUBLE_EQ(theory->page_zoom, 2.4);
    // The zoom value stays at 2.4, but the page is limited to the view's width, so there is
    // nothing to pan.
    EXPECT_EQ(theory->scaled_pages[1].rect.w, view.w);
    EXPECT_EQ(theory->page_pan_limit, 0);
    EXPECT_EQ(theory->page_index, 1);
    EXPECT_EQ(theory->page_scroll, theory->page_scroll_limit) << "the place on the page stays";
    // Both edges of the page show: the red band on the left, blue on the right.
    theory->page_scroll = 0;
    // The page's own x can lie right of the view's, so the sample is taken 2 pixels inside the
    // page's left edge, on the red band.
    EXPECT_TRUE(colors_near(at_view(theory->scaled_pages[1].rect.x - view.x + 2), EDGE_COLOR, 3));
    EXPECT_TRUE(colors_near(at_view(view.w - 3), BODY_COLOR, 3));
    // The card's buttons and slider are gone: a press where the next button was does nothing.
    push_click(theory->next_button->rect.center_x(), theory->next_button->rect.center_y());
    frame();
    EXPECT_EQ(theory->page_index, 1);
    // The keys and the wheel still turn the pages.
    key(SDLK_RIGHT);
    EXPECT_EQ(theory->page_index, 2);
    key(SDLK_END);
    EXPECT_EQ(theory->page_index, 4);
    // Zoom keys still step by 0.05 in the reading mode, from 2.4 to 2.35.
    key(SDLK_MINUS);
    EXPECT_NEAR(theory->page_zoom, 2.35, 1e-9);
    // Esc leaves the reading mode for the card, the next one goes to the menu.
    key(SDLK_ESCAPE);
    EXPECT_FALSE(theory->reading_mode);
    EXPECT_EQ(theory->page_view_rect, card_view);
    EXPECT_EQ(app->active_screen, theory);
    key(SDLK_ESCAPE);
    EXPECT_EQ(app->active_screen, app->menu_screen.get());
}

TEST_F(TheoryPanTest, TheReadingButtonAndADoubleClickOnThePageToggleTheMode) {
    ASSERT_TRUE(theory->reading_button);
    // Pushes a press and a release with the given click count, the count SDL sets for double
    // clicks, and then runs one frame.
    const auto press = [&](Point at, int clicks) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = Uint8(clicks);
        event.button.x = at.x;
        event.button.y = at.y;
        SDL_PushEvent(&event);
        event.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&event);
        frame();
    };
    const IntRect button = theory->reading_button->rect;
    press({button.center_x(), button.center_y()}, 1);
    ASSERT_TRUE(theory->reading_mode);
    // The same control, in the strip below the page, leads back.
    const IntRect back = theory->reading_button->rect;
    EXPECT_GE(back.y, theory->page_view_rect.bottom());
    press({back.center_x(), back.center_y()}, 1);
    EXPECT_FALSE(theory->reading_mode);
    const Point middle{theory->page_view_rect.center_x(), theory->page_view_rect.center_y()};
    // A single click on the page only starts a drag; a double click toggles the mode, in either
    // direction.
    press(middle, 1);
    EXPECT_FALSE(theory->reading_mode) << "one click only grabs the page";
    press(middle, 2);
    EXPECT_TRUE(theory->reading_mode);
    press({theory->page_view_rect.center_x(), theory->page_view_rect.center_y()}, 2);
    EXPECT_FALSE(theory->reading_mode);
}

// The page label says when the page is the first or the last, as the arrow buttons keep their
// look there.
TEST_F(TheoryReadingTest, PageLabelNamesTheFirstAndTheLastPage) {
    // The label marks the first and the last page, and a middle page has no mark.
    const std::pair<int, std::string> cases[] = {
        {0, "Page 1/5 · first"}, {2, "Page 3/5"}, {4, "Page 5/5 · last"}};
    for (const auto& [page, text] : cases) {
        theory->go_to_page(page);
        EXPECT_EQ(std::to_string(theory->page_label_rect->w), label_text_for(text)) << text;
    }
}

// ---- Links ---------------------------------------------------------------------------

// The address of the outside link of write_linked_pdf: longer than any window is wide.
const std::string LONG_ADDRESS = "https://example.org/" + std::string(400, 'a') + "/end";

// Three pages of 300 x 424 points: on the first a link to a named place 60 points down the
// third, and a link to LONG_ADDRESS.
void write_linked_pdf(const fs::path& file) {
    // Three pages of 300 x 424 points.
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 300, 424);
    cairo_t* cr = cairo_create(surface);
    // Cairo writes a page's links only when something is drawn on it.
    cairo_rectangle(cr, 20, 40, 120, 20);
    cairo_fill(cr);
    // A link's rect is x, y, width and height in points from the page's top left; dest names the
    // target set on the third page.
    cairo_tag_begin(cr, CAIRO_TAG_LINK, "rect=[20 40 120 20] dest='far'");
    cairo_tag_end(cr, CAIRO_TAG_LINK);
    const std::string outside = "rect=[20 100 200 20] uri='" + LONG_ADDRESS + "'";
    cairo_tag_begin(cr, CAIRO_TAG_LINK, outside.c_str());
    cairo_tag_end(cr, CAIRO_TAG_LINK);
    cairo_show_page(cr);
    // The second show_page closes an empty middle page, so the named target lands on the third
    // page.
    cairo_show_page(cr);
    // Names the target 'far', 60 points down from the top of the page where it is placed.
    cairo_tag_begin(cr, CAIRO_TAG_DEST, "name='far' x=0 y=60");
    cairo_tag_end(cr, CAIRO_TAG_DEST);
    cairo_rectangle(cr, 20, 60, 120, 20);
    cairo_fill(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

class TheoryLinkTest : public TheoryScreenTest {
  protected:
    void SetUp() override {
        TheoryScreenTest::SetUp();
        // Only the English file is replaced; the config keeps its own language.
        theory = &start([](const fs::path& dir) { write_linked_pdf(dir / "theory_en.pdf"); });
        ASSERT_EQ(theory->page_sizes.size(), 3u);
        const auto& links = theory->_page_links();
        ASSERT_EQ(links.size(), 2u);
        // The two links may come in either order, so the internal one is picked as the link
        // without an address.
        internal = links[0].uri.empty() ? links[0] : links[1];
        external = links[0].uri.empty() ? links[1] : links[0];
    }
    Point centre_of(const PdfLink& link) {
        // _link_rect gives the link's rectangle in window pixels at the current zoom, scroll and
        // pan.
        const IntRect r = theory->_link_rect(link);
        return {r.center_x(), r.center_y()};
    }
    TheoryScreen* theory = nullptr;
    PdfLink internal;
    PdfLink external;
};

TEST_F(TheoryLinkTest, PointerIsAHandOverALinkAndAClickGoesToItsPlace) {
    // 120 x 20 points at 408 / 424 pixels a point.
    const IntRect r = theory->_link_rect(internal);
    // At zoom 1.4 a point is 408 / 424 ≈ 0.962 pixels, so 120 × 20 points becomes about 115.5 ×
    // 19.2 pixels.
    EXPECT_NEAR(r.w, 115.5, 1.5);
    EXPECT_NEAR(r.h, 19.2, 1.5);
    push_mouse_event(SDL_MOUSEMOTION, r.center_x(), r.center_y());
    frame();
    EXPECT_TRUE(theory->hand_pointer());
    EXPECT_EQ(theory->tooltip_text(), "");
    // Ten pixels below the link the pointer is no longer a hand.
    push_mouse_event(SDL_MOUSEMOTION, r.center_x(), r.bottom() + 10);
    frame();
    EXPECT_FALSE(theory->hand_pointer());

    push_click(r.center_x(), r.center_y());
    frame();
    EXPECT_EQ(theory->page_index, 2);
    // The target, 60 points down the page, stands 6 points below the view's top.
    EXPECT_EQ(theory->page_scroll, int(std::nearbyint((60 - 6) * 408.0 / 424.0)));
    EXPECT_EQ(app->active_screen, theory);
}

TEST_F(TheoryLinkTest, OutsideAddressShowsInATooltipAndOpensNothing) {
    // The address link is the one with a non-empty uri.
    const Point at = centre_of(external);
    push_mouse_event(SDL_MOUSEMOTION, at.x, at.y);
    frame();
    EXPECT_TRUE(theory->hand_pointer());
    EXPECT_EQ(theory->tooltip_text(), LONG_ADDRESS);
    // A click on an address link leaves the screen, the page and the tooltip as they were.
    push_click(at.x, at.y);
    frame();
    EXPECT_EQ(theory->page_index, 0);
    EXPECT_EQ(app->active_screen, theory);
    EXPECT_EQ(theory->tooltip_text(), LONG_ADDRESS);
    // The tooltip, a dark label cut to the window's width, is drawn below the pointer.
    const IntRect window{0, 0, 1024, 640};
    const IntRect tip{at.x, at.y + 22, 4, 4};
    // The sample is taken 14 pixels right of the pointer and 24 below it, inside the tooltip, and
    // allows 12 per channel for the label's shading.
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, tip.x + 14, tip.y + 2), {34, 38, 52}, 12));
    EXPECT_TRUE(window.contains({tip.x, tip.y}));
    // Leaving the link takes it away.
    push_mouse_event(SDL_MOUSEMOTION, at.x, at.y + 60);
    frame();
    EXPECT_EQ(theory->tooltip_text(), "");
    EXPECT_FALSE(theory->hand_pointer());
}

TEST_F(TheoryLinkTest, PageTurnedUnderAStillPointerLeavesNoHandBehind) {
    // The pointer stays still over the link while the page turns under it.
    const Point at = centre_of(internal);
    push_mouse_event(SDL_MOUSEMOTION, at.x, at.y);
    frame();
    ASSERT_TRUE(theory->hand_pointer());
    theory->next_page();
    frame();
    EXPECT_FALSE(theory->hand_pointer());
    push_click(at.x, at.y);
    frame();
    // The second page has no link under the pointer, so a click there is taken as an ordinary
    // press and the page does not change.
    EXPECT_EQ(theory->page_index, 1) << "no link there on this page";
}

TEST_F(TheoryLinkTest, ALinkUnderThePointerIsTinted) {
    const IntRect r = theory->_link_rect(external);
    // Four pixels inside the link's left edge, on its centre line, the page shows white until the
    // pointer is over the link.
    const Point at{r.x + 4, r.center_y()};
    frame();
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, at.x, at.y), {255, 255, 255}, 2));
    push_mouse_event(SDL_MOUSEMOTION, at.x, at.y);
    frame();
    const Color tinted = surface_pixel(app->screen, at.x, at.y);
    EXPECT_LT(tinted.r, 240);
    // The tint lowers red below 240 and leaves blue more than 20 above red.
    EXPECT_GT(tinted.b, tinted.r + 20);
    push_mouse_event(SDL_MOUSEMOTION, at.x, r.bottom() + 30);
    frame();
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, at.x, at.y), {255, 255, 255}, 2));
}

TEST_F(TheoryLinkTest, LinksWorkInTheReadingMode) {
    // Links are mapped through the reading mode's larger view too, so their rects are recomputed
    // after the switch.
    theory->toggle_reading_mode();
    frame();
    const IntRect r = theory->_link_rect(internal);
    ASSERT_TRUE(theory->page_view_rect.contains({r.center_x(), r.center_y()}));
    push_mouse_event(SDL_MOUSEMOTION, r.center_x(), r.center_y());
    frame();
    EXPECT_TRUE(theory->hand_pointer());
    push_click(r.center_x(), r.center_y());
    frame();
    EXPECT_EQ(theory->page_index, 2);
    EXPECT_TRUE(theory->reading_mode);
}

// The first page of each shipped document lists its parts as links, and each leads to the page
// that the top level of the document's outline names for it, in the outline's order.
TEST_F(TheoryScreenTest, ContentsEntriesOfTheShippedDocumentsLeadToTheirSections) {
    // Empty prepare: this test reads the documents that ship with the resources, in a 1366 x 768
    // window.
    TheoryScreen& theory = start({}, {1366, 768});
    for (const char* language : {"eng", "rus"}) {
        SCOPED_TRACE(language);
        app->set_language(language);
        std::vector<PdfOutlineEntry> outline;
        for (const PdfOutlineEntry& entry :
             PdfDocument(resource_file(theory.pdf_paths.at(language))).outline()) {
            // Only the outline's top-level entries are kept, since the first page's contents list
            // one link per part.
            if (entry.level == 0)
                outline.push_back(entry);
        }
        ASSERT_GE(outline.size(), 3u);
        theory.go_to_page(0);
        const std::vector<PdfLink> links = theory._page_links();
        ASSERT_GE(links.size(), 1u);
        // The first page may list fewer links than the outline has top-level entries, never more.
        ASSERT_LE(links.size(), outline.size());
        for (std::size_t i = 0; i < links.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(links[i].uri.empty());
            theory.go_to_page(0);
            // Scrolled so that the entry shows.
            const IntRect r = theory._link_rect(links[i]);
            // Scrolls just far enough that the link's bottom stands 10 pixels above the view's
            // bottom, clamped to the scroll's range.
            theory.page_scroll = std::clamp(r.bottom() + 10 - theory.page_view_rect.bottom(), 0,
                                            theory.page_scroll_limit);
            const IntRect shown = theory._link_rect(links[i]);
            ASSERT_TRUE(theory.page_view_rect.contains({shown.center_x(), shown.center_y()}));
            push_click(shown.center_x(), shown.center_y());
            frame();
            // Link i leads to the page of top-level entry i, so both follow the same order.
            EXPECT_EQ(theory.page_index, outline[i].target.page);
        }
    }
}

// ---- Contents --------------------------------------------------------------------------

// A line of a test document's outline: its title, the page it leads to (from 1), and whether
// it sits under the last entry that does not.
struct OutlineLine {
    // The outline title, the 1-based page it leads to, and whether it is a subsection.
    std::string title;
    int page;
    bool subsection = false;
};

// `pages` pages of 300 x 424 points, each with a small mark (cairo writes a page only when
// something is drawn on it), and the outline `lines`.
void write_outlined_pdf(const fs::path& file, int pages, const std::vector<OutlineLine>& lines) {
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 300, 424);
    cairo_t* cr = cairo_create(surface);
    // Holds the id of the last top-level entry; each subsection is attached to it.
    int parent = CAIRO_PDF_OUTLINE_ROOT;
    for (const OutlineLine& line : lines) {
        const std::string target = "page=" + std::to_string(line.page) + " pos=[0 0]";
        // A subsection that comes before any top-level entry is attached to the outline's root.
        const int id = cairo_pdf_surface_add_outline(
            surface, line.subsection ? parent : CAIRO_PDF_OUTLINE_ROOT, line.title.c_str(),
            target.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
        if (!line.subsection)
            parent = id;
    }
    for (int i = 0; i < pages; ++i) {
        // The mark is black, cairo's default source, 10 to 30 points in from the top left corner.
        cairo_rectangle(cr, 10, 10, 20, 20);
        cairo_fill(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// `pages` pages with an outline of one entry per page from the second on; every fifth title is
// long enough to need two lines in any window, and every other entry is a subsection.
void write_pdf_with_outline(const fs::path& file, int pages) {
    // Entries run from page 2 to the last page, so 40 pages give 39 entries.
    std::vector<OutlineLine> lines;
    for (int page = 2; page <= pages; ++page) {
        std::string title = "Section " + std::to_string(page);
        // Pages 5, 10, 15 and so on get twelve copies of an 18-character phrase, which makes their
        // titles 226 characters or more, far past 40.
        if (page % 5 == 0) {
            for (int i = 0; i < 12; ++i)
                title += " with a long title";
        }
        // Odd pages are subsections of the even page before them, so the first entry, page 2, is
        // top-level and the second, page 3, sits under it.
        lines.push_back({title, page, page % 2 == 1});
    }
    write_outlined_pdf(file, pages, lines);
}

// Fixture for the contents list, with helpers that click a row or the middle of a rect.
class TheoryContentsTest : public TheoryScreenTest {
  protected:
    // Clicks the middle of the row of outline entry `entry`, scrolling the list to it first.
    void click_row(int entry) {
        TheoryScreen& theory = *app->theory_screen;
        const IntRect row = theory.contents_rows.at(std::size_t(entry)).rect;
        // Row rects are given in list coordinates. The list is scrolled so that the row starts at
        // the view's top where it can, and the row's middle is mapped back into the window.
        theory.contents_scroll = std::clamp(row.y, 0, theory.contents_scroll_limit);
        const int y = theory.contents_view.y + row.center_y() - theory.contents_scroll;
        ASSERT_TRUE(theory.contents_view.contains({theory.contents_view.x + 40, y}));
        // Checks that the screen's own hit test finds this entry at the point before the click is
        // sent.
        ASSERT_EQ(theory._contents_entry_at({theory.contents_view.x + 40, y}), entry);
        push_click(theory.contents_view.x + 40, y);
        frame();
    }
    void click(const IntRect& rect) {
        push_click(rect.center_x(), rect.center_y());
        frame();
    }
};

TEST_F(TheoryContentsTest, EveryEntryOfTheShippedContentsGoesToItsPage) {
    TheoryScreen& theory = start({}, {1366, 768});
    for (const char* language : {"eng", "rus"}) {
        SCOPED_TRACE(language);
        app->set_language(language);
        // The screen's outline must match the document's full outline, subsections included.
        const auto outline = PdfDocument(resource_file(theory.pdf_paths.at(language))).outline();
        ASSERT_EQ(theory.outline.size(), outline.size());
        ASSERT_TRUE(theory.contents_button);
        // Beside the page label, in its row, inside the card.
        const IntRect button = theory.contents_button->rect;
        ASSERT_TRUE(theory.page_label_rect);
        EXPECT_LT(button.right(), theory.page_label_rect->x);
        EXPECT_LE(std::abs(button.center_y() - theory.page_label_rect->center_y()), 2);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            SCOPED_TRACE(outline[i].title);
            theory.go_to_page(0);
            click(button);
            ASSERT_TRUE(theory.contents_open);
            // Each entry closes the list, goes to its page and becomes the current section.
            click_row(int(i));
            EXPECT_FALSE(theory.contents_open);
            EXPECT_EQ(theory.page_index, outline[i].target.page);
            EXPECT_EQ(theory._current_section(), int(i));
        }
    }
}

TEST_F(TheoryContentsTest, ALongListWrapsItsTitlesAndScrollsWithTheWheel) {
    TheoryScreen& theory =
        start([](const fs::path& dir) { write_pdf_with_outline(dir / "theory_en.pdf", 40); });
    // 40 pages give 39 entries, and entry 1, on page 3, is a subsection.
    ASSERT_EQ(theory.outline.size(), 39u);
    EXPECT_EQ(theory.outline[1].level, 1);
    click(theory.contents_button->rect);
    ASSERT_TRUE(theory.contents_open);
    for (const auto& row : theory.contents_rows) {
        // Only the long titles, more than 40 characters, wrap onto more than one line.
        const bool long_title = theory.outline[std::size_t(row.entry)].title.size() > 40;
        EXPECT_EQ(row.lines.size() > 1, long_title) << row.entry;
        for (const auto& line : row.lines)
            EXPECT_LE(line.rect.right(), row.page.rect.x) << "entry " << row.entry;
    }
    // Subsections are indented.
    EXPECT_GT(theory.contents_rows[1].lines[0].rect.x, theory.contents_rows[0].lines[0].rect.x);
    ASSERT_GT(theory.contents_scroll_limit, 0);
    EXPECT_EQ(theory.contents_scroll, 0);
    const IntRect list = theory.contents_rect;
    EXPECT_GE(list.y, theory.content_rect.y);
    EXPECT_LE(list.bottom(), theory.contents_button->rect.y);
    push_wheel(-1, list.center_x(), list.center_y());
    frame();
    // A notch over the list scrolls the list by one step and leaves the page alone.
    EXPECT_EQ(theory.contents_scroll, TheoryScreen::SCROLL_STEP);
    EXPECT_EQ(theory.page_index, 0) << "the wheel over the list leaves the page alone";
    EXPECT_EQ(theory.page_scroll, 0);
    // A hundred queued notches go past the end, and the list's scroll stops at its limit.
    for (int i = 0; i < 100; ++i)
        push_wheel(-1, list.center_x(), list.center_y());
    frame();
    EXPECT_EQ(theory.contents_scroll, theory.contents_scroll_limit);
    // Its scroll bar shows.
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, theory.contents_track.center_x(),
                                          theory.contents_track.bottom() - 4),
                            {140, 152, 190}, 3));
    // Entry 38 is page 40, which is index 39.
    click_row(38);
    EXPECT_EQ(theory.page_index, 39);
    // Opened again, the list shows the section on show.
    click(theory.contents_button->rect);
    // Reopened, the list is scrolled so that the row of the current section, the last one, is in
    // view.
    const IntRect current = theory._contents_row_rect(theory.contents_rows.back());
    EXPECT_TRUE(theory.contents_view.contains({current.x + 20, current.center_y()}));
}

TEST_F(TheoryContentsTest, EscapeOrAPressOutsideClosesTheList) {
    TheoryScreen& theory =
        start([](const fs::path& dir) { write_pdf_with_outline(dir / "theory_en.pdf", 6); });
    click(theory.contents_button->rect);
    ASSERT_TRUE(theory.contents_open);
    push_key(SDLK_ESCAPE);
    frame();
    EXPECT_FALSE(theory.contents_open);
    EXPECT_EQ(app->active_screen, &theory) << "the first Esc only closes the list";

    click(theory.contents_button->rect);
    click(theory.contents_button->rect);
    EXPECT_FALSE(theory.contents_open) << "the button closes it again";

    // The list of long titles is as wide as the card allows and covers the page from above its
    // top: a press in the card's margin beside it lies outside.
    click(theory.contents_button->rect);
    ASSERT_LE(theory.contents_rect.y, theory.page_view_rect.y);
    // Eight pixels inside the card's left edge, level with the page's middle, is a point in the
    // card's margin that lies outside the list.
    const Point margin{theory.content_rect.x + 8, theory.page_view_rect.center_y()};
    ASSERT_FALSE(theory.contents_rect.contains(margin));
    push_click(margin.x, margin.y);
    frame();
    EXPECT_FALSE(theory.contents_open);
    // The closing press does nothing else: no zoom, no page turn, no drag of the page.
    EXPECT_NEAR(theory.page_zoom, 1.4, 1e-9) << "the press that closes the list does nothing else";
    EXPECT_EQ(theory.page_index, 0);
    EXPECT_FALSE(theory._page_dragging);

    click(theory.contents_button->rect);
    click(theory.next_button->rect);
    EXPECT_FALSE(theory.contents_open);
    EXPECT_EQ(theory.page_index, 1) << "the buttons below the card still act";

    click(theory.contents_button->rect);
    // End closes the list and still goes to the last page, index 5.
    push_key(SDLK_END);
    frame();
    EXPECT_FALSE(theory.contents_open);
    EXPECT_EQ(theory.page_index, 5);
}

// A short list still covers the page from above its top: the page's first lines do not show
// above it, in the card or in the reading mode.
TEST_F(TheoryContentsTest, AShortListHidesThePageAboveIt) {
    TheoryScreen& theory =
        start([](const fs::path& dir) { write_pdf_with_outline(dir / "theory_en.pdf", 3); });
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "reading mode" : "card");
        if (reading)
            theory.toggle_reading_mode();
        theory.set_zoom(1.0);
        frame();
        // The black square in the page's top-left corner, 10 to 30 points in.
        const IntRect& page = theory.scaled_pages[0].rect;
        // k is pixels per point at the page's current size. The mark's middle is 20 points in from
        // the top left, so it is sampled at 20 × k pixels from the page's corner.
        const double k = page.h / 424.0;
        const Point square{page.x + int(20 * k), page.y + int(20 * k)};
        ASSERT_LT(surface_pixel(app->screen, square.x, square.y).r, 60);
        click(theory.contents_button->rect);
        ASSERT_TRUE(theory.contents_open);
        EXPECT_LE(theory.contents_rect.y, theory.page_view_rect.y - 16);
        EXPECT_LE(theory.contents_rect.x, theory.page_view_rect.x);
        EXPECT_GE(theory.contents_rect.right(), theory.page_view_rect.right());
        // With the list open the mark's pixel is light, so the list covers the page's first lines.
        EXPECT_GT(surface_pixel(app->screen, square.x, square.y).r, 200);
        push_key(SDLK_ESCAPE);
        frame();
    }
    // Contents work in the reading mode: a row goes to its page.
    click(theory.contents_button->rect);
    click_row(1);
    EXPECT_EQ(theory.page_index, theory.outline[1].target.page);
    EXPECT_TRUE(theory.reading_mode);
}

TEST_F(TheoryContentsTest, ATitleWithALineBreakIsListedOnOneLine) {
    // An outline title with a newline in it takes one row of one line.
    TheoryScreen& theory = start([](const fs::path& dir) {
        write_outlined_pdf(dir / "theory_en.pdf", 1, {{"Heat\nflow", 1}});
    });
    ASSERT_EQ(theory.outline.size(), 1u);
    ASSERT_EQ(theory.outline[0].title, "Heat\nflow");
    ASSERT_EQ(theory.contents_rows.size(), 1u);
    EXPECT_EQ(theory.contents_rows[0].lines.size(), 1u);
}

TEST_F(TheoryContentsTest, ADocumentWithoutAnOutlineHasNoContentsButton) {
    // The plain coloured pages have no outline, so there is no contents button and toggle_contents
    // does nothing.
    TheoryScreen& theory = start_with_pages(3);
    EXPECT_TRUE(theory.outline.empty());
    EXPECT_FALSE(theory.contents_button);
    theory.toggle_contents();
    EXPECT_FALSE(theory.contents_open);
}

// ---- The zoom slider -----------------------------------------------------------

class TheorySliderTest : public TheoryScreenTest {
  protected:
    void SetUp() override {
        TheoryScreenTest::SetUp();
        theory = &start_with_pages(2);
        // The track is copied once, because drag_to and the tests compute their points from it.
        track = theory->zoom_slider->track_rect;
    }
    void drag_to(int x) {
        const Point knob = theory->zoom_slider->slider.knob_center();
        push_mouse_event(SDL_MOUSEBUTTONDOWN, knob.x, knob.y);
        // The motion ends 30 pixels below the knob, off the track, and the drag still follows the
        // pointer across.
        push_mouse_event(SDL_MOUSEMOTION, x, knob.y + 30);
        frame();
    }
    TheoryScreen* theory = nullptr;
    IntRect track;
};

TEST_F(TheorySliderTest, StartsAtTheDefaultZoom) {
    // The slider starts at the default zoom of 1.4.
    EXPECT_DOUBLE_EQ(theory->zoom_slider->getValue(), 1.4);
    frame();
    EXPECT_EQ(theory->zoom_slider->value_text(), "1.40 ×");
}

TEST_F(TheorySliderTest, DraggingPastTheEndsGivesTheBounds) {
    drag_to(track.right() + 200);
    EXPECT_DOUBLE_EQ(theory->page_zoom, 2.4);
    // At 2.4 the first page is 700 pixels high, as in the zoom cases.
    EXPECT_EQ(theory->scaled_pages.front().rect.h, 700);
    drag_to(track.x - 200);
    EXPECT_DOUBLE_EQ(theory->page_zoom, 0.8);
}

TEST_F(TheorySliderTest, PositionBetweenGridPointsSnaps) {
    // 0.3 of the track is 0.8 + 0.48 = 1.28, nearest grid value 1.30.
    drag_to(track.x + int(std::lround(track.w * 0.3)));
    EXPECT_NEAR(theory->page_zoom, 1.3, 1e-9);
}

TEST_F(TheorySliderTest, PressOnTheTrackJumpsThereAndScrollReturnsToTop) {
    theory->page_scroll = 40;
    // A press at the track's right end jumps to 2.4, starts a drag, and brings the scroll of 40
    // back to 0.
    push_mouse_event(SDL_MOUSEBUTTONDOWN, track.right() - 1, track.center_y());
    frame();
    EXPECT_TRUE(theory->_slider_dragging);
    EXPECT_NEAR(theory->page_zoom, 2.4, 1e-9);
    EXPECT_EQ(theory->page_scroll, 0);
}

TEST_F(TheorySliderTest, ReleaseEndsTheDragAndTheHighlight) {
    drag_to(track.x + track.w / 2);
    EXPECT_TRUE(theory->zoom_slider->slider.grabbed);
    EXPECT_TRUE(theory->zoom_slider->slider.hovered);
    const double zoom = theory->page_zoom;
    // Release, then move to the track's right end: the motion must not change the zoom.
    push_mouse_event(SDL_MOUSEBUTTONUP, track.x + track.w / 2, track.y);
    push_mouse_event(SDL_MOUSEMOTION, track.right(), track.y);
    frame();
    EXPECT_FALSE(theory->_slider_dragging);
    EXPECT_FALSE(theory->zoom_slider->slider.grabbed);
    EXPECT_FALSE(theory->zoom_slider->slider.hovered);
    EXPECT_DOUBLE_EQ(theory->page_zoom, zoom);  // motion after the release moves nothing
}

TEST_F(TheorySliderTest, OnlyTheLeftButtonGrabsTheKnob) {
    const Point knob = theory->zoom_slider->slider.knob_center();
    // A right press on the knob does not start a drag.
    push_mouse_event(SDL_MOUSEBUTTONDOWN, knob.x, knob.y, SDL_BUTTON_RIGHT);
    frame();
    EXPECT_FALSE(theory->_slider_dragging);
}

TEST_F(TheorySliderTest, ZoomSurvivesALayout) {
    // The zoom stays at 2.4 through a relayout at 1600 x 900.
    drag_to(track.right() + 10);
    theory->on_window_resize({1600, 900});
    EXPECT_DOUBLE_EQ(theory->zoom_slider->getValue(), 2.4);
}

// ---- Documents that cannot be shown ----------------------------------------------

TEST_F(TheoryScreenTest, MissingRussianDocumentSaysSoAndTheRestWorks) {
    TheoryScreen& theory =
        start([](const fs::path& theory_dir) { fs::remove(theory_dir / "theory_ru.pdf"); },
              {1024, 640}, "rus");
    EXPECT_EQ(
        theory.status_lines,
        (std::vector<std::string>{"Файл теории не найден:", "_internal/theory/theory_ru.pdf",
                                  "Скомпилируйте theory_ru.tex и theory_en.tex и поместите PDF в "
                                  "_internal/theory/."}));
    ASSERT_EQ(theory.status_surfaces.size(), 3u);
    // With no document there is no page label, and page turns and the wheel do nothing.
    EXPECT_FALSE(theory.page_label_rect);
    theory.next_page();
    push_wheel(-1, 500, 200);
    frame();
    EXPECT_EQ(theory.page_index, 0);
    EXPECT_EQ(theory.page_scroll, 0);
    // The message is on the card, centred on it.
    for (const auto& line : theory.status_surfaces)
        EXPECT_LE(std::abs(line.rect.center_x() - 512), 1);
    // (500, 560) is inside the menu button, which works even without a document.
    push_click(500, 560);
    frame();
    EXPECT_EQ(app->active_screen, app->menu_screen.get());
}

TEST_F(TheoryScreenTest, BrokenDocumentShowsTheReadError) {
    ::testing::internal::CaptureStderr();
    TheoryScreen& theory = start([](const fs::path& theory_dir) {
        // The file starts with a PDF header but contains no objects.
        write_file_atomic(theory_dir / "theory_en.pdf", "%PDF-1.4\nnot really a document\n");
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(theory.status_lines.size(), 2u);
    EXPECT_EQ(theory.status_lines[0], "Error reading PDF:");
    EXPECT_NE(theory.status_lines[1], "");
    EXPECT_TRUE(theory.page_sizes.empty());
    // frame() still returns true with the error shown.
    EXPECT_TRUE(frame());
}

TEST_F(TheoryScreenTest, DocumentWithoutPagesNamesItsPath) {
    fs::path file;
    // The lambda writes the page-less file and keeps its path, so the expected message can name
    // it.
    TheoryScreen& theory = start([&](const fs::path& theory_dir) {
        file = theory_dir / "theory_en.pdf";
        write_pdf_without_pages(file);
    });
    EXPECT_EQ(theory.status_lines,
              (std::vector<std::string>{"PDF has no pages: " + file.string()}));
}

// One message case: the language code, the message key, and the expected lines.
struct MessageCase {
    std::string language;
    std::string key;
    std::vector<std::string> lines;
};

class TheoryMessageTest : public TheoryScreenTest,
                          public ::testing::WithParamInterface<MessageCase> {};

TEST_P(TheoryMessageTest, LinesInTheDocumentsLanguage) {
    TheoryScreen& theory = start_with_pages(1);
    theory.lang_code = GetParam().language;
    // The detail "D" appears in the expected lines wherever a message includes one.
    const auto lines = theory._status_message(GetParam().key, "D");
    // The second line of the library message is only checked for the library's name.
    if (GetParam().key == "missing_lib") {
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], GetParam().lines[0]);
        EXPECT_NE(lines[1].find("MuPDF"), std::string::npos) << lines[1];
    } else {
        EXPECT_EQ(lines, GetParam().lines);
    }
}

// The expectations show an unknown language code giving the English text, and an unknown key
// giving the load-error lines.
INSTANTIATE_TEST_SUITE_P(
    Messages, TheoryMessageTest,
    ::testing::Values(MessageCase{"eng", "missing_lib", {"Cannot render PDF pages."}},
                      MessageCase{"rus", "missing_lib", {"Не удалось отобразить PDF."}},
                      MessageCase{"eng", "load_error", {"Error reading PDF:", "D"}},
                      MessageCase{"rus", "load_error", {"Ошибка при чтении PDF:", "D"}},
                      MessageCase{"deu", "empty_pdf", {"PDF has no pages: D"}},
                      MessageCase{"rus", "empty_pdf", {"PDF не содержит страниц: D"}},
                      MessageCase{"eng", "no_such_key", {"Error reading PDF:", "D"}}),
    [](const auto& info) { return info.param.language + "_" + info.param.key; });

// ---- Language --------------------------------------------------------------------

TEST_F(TheoryScreenTest, LanguageSwitchLoadsTheOtherDocumentWithTheSameZoom) {
    TheoryScreen& theory = start([](const fs::path& theory_dir) {
        write_pdf(theory_dir / "theory_en.pdf", 3);
        // The Russian document has two pages of 200 x 100 points, 400 x 200 pixels once rendered.
        write_pdf(theory_dir / "theory_ru.pdf", 2, 200, 100);
    });
    // Zoom 1.0 is set and laid out before the switch, so the test can check that the new document
    // keeps it.
    theory.page_zoom = 1.0;
    theory.on_window_resize(app->window_size);
    app->set_language("rus");
    EXPECT_EQ(theory.lang_code, "rus");
    EXPECT_EQ(theory.page_sizes.size(), 2u);
    EXPECT_EQ(theory.page_sizes.front(), (Size{400, 200}));
    EXPECT_DOUBLE_EQ(theory.page_zoom, 1.0);
    // After the switch the label and the menu button use the Russian texts.
    EXPECT_EQ(std::to_string(theory.page_label_rect->w), label_text_for("Страница 1/2 · первая"));
    EXPECT_EQ(theory.menu_button->msg_image.width(),
              theory.menu_button->font.text_width(Language::instance().text("btn_menu")));
}

// ---- The page you left ---------------------------------------------------------------

// `pages` pages whose outline has a section starting on each page of `starts` (from 0).
void write_sectioned_pdf(const fs::path& file, int pages, const std::vector<int>& starts) {
    // The starts are 0-based page indexes; the outline lines take 1-based pages, hence the +1.
    std::vector<OutlineLine> lines;
    for (std::size_t i = 0; i < starts.size(); ++i)
        lines.push_back({"Section " + std::to_string(i + 1), starts[i] + 1});
    write_outlined_pdf(file, pages, lines);
}

// A top-level entry by default, with an empty title and a target at the top of the 0-based page.
PdfOutlineEntry entry_at(int page, int level = 0) {
    return {"", level, {page, 0.0}};
}

// One match case: the outline and page count left, the page read there, the outline and page count
// switched to, and the page expected.
struct MatchCase {
    const char* name;
    std::vector<PdfOutlineEntry> from;
    int from_pages;
    int page;
    std::vector<PdfOutlineEntry> to;
    int to_pages;
    int expected;
};

class MatchingPageTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchingPageTest, GivesThePageAsFarIntoTheSameSection) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(matching_page(match_sections(c.from, c.to), c.page, c.from_pages, c.to_pages),
              c.expected);
}

// EN sections start at 2, 5 and 9 of 12 pages; RU sections at 2, 6 and 11 of 15.
const std::vector<PdfOutlineEntry> EN = {entry_at(2), entry_at(5), entry_at(9)};
const std::vector<PdfOutlineEntry> RU = {entry_at(2), entry_at(6), entry_at(11)};

// StartOfASection: EN page 5 starts section 2, so RU page 6. EndOfTheLastSection: RU page 14 is 3
// of 4 pages into 11 to 14, and 9 + 0.75 × 3 = 11.25 gives EN 11. LongSectionIntoAShortOne: RU
// page 10 is 4 of 5 into 6 to 10, and 5 + 0.8 × 4 = 8.2 gives 8. In the outline-less cases, page
// 10 is the last of 11 and the expected 20 is the last of 21.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchingPageTest,
    ::testing::Values(
        // Section 2 runs over pages 5 to 8 and 6 to 10: a quarter into it.
        MatchCase{"QuarterIntoASection", EN, 12, 6, RU, 15, 7},
        MatchCase{"StartOfASection", EN, 12, 5, RU, 15, 6},
        MatchCase{"EndOfTheLastSection", RU, 15, 14, EN, 12, 11},
        MatchCase{"BeforeTheFirstSection", EN, 12, 1, RU, 15, 1},
        // A longer section in the first document still lands inside the shorter one.
        MatchCase{"LongSectionIntoAShortOne", RU, 15, 10, EN, 12, 8},
        // Outlines that differ in subsections match by their top-level entries.
        MatchCase{"TopLevelEntriesOnly",
                  {entry_at(1), entry_at(2, 1), entry_at(4)},
                  8,
                  5,
                  {entry_at(1), entry_at(6)},
                  10,
                  7},
        // Nothing to match: as far into the document.
        MatchCase{"NoOutline", {}, 11, 5, {}, 21, 10},
        MatchCase{"OutlinesThatDoNotAgree", EN, 11, 10, {entry_at(3)}, 21, 20}),
    [](const auto& info) { return std::string(info.param.name); });

class TheoryPlaceTest : public TheoryScreenTest {
  protected:
    void SetUp() override {
        // Each test starts in English, with both documents split into the sections that the
        // matching cases use.
        TheoryScreenTest::SetUp();
        theory = &start([](const fs::path& dir) {
            write_sectioned_pdf(dir / "theory_en.pdf", 12, {2, 5, 9});
            write_sectioned_pdf(dir / "theory_ru.pdf", 15, {2, 6, 11});
        });
    }
    TheoryScreen* theory = nullptr;
};

TEST_F(TheoryPlaceTest, LanguageSwitchKeepsTheSectionAndEachLanguageItsPage) {
    // EN page 6 is a quarter into section 2, so RU page 7, as in QuarterIntoASection.
    theory->go_to_page(6);
    theory->page_scroll = 40;
    app->set_language("rus");
    EXPECT_EQ(theory->page_index, 7) << "a quarter into the second section";
    EXPECT_EQ(theory->page_scroll, 0);
    // Back without reading on: the page and scroll left in English.
    theory->page_scroll = 20;
    // Switching back without reading on restores the English page and its scroll, 40, rather than
    // matching from RU 7.
    app->set_language("eng");
    EXPECT_EQ(theory->page_index, 6);
    EXPECT_EQ(theory->page_scroll, 40);
    EXPECT_EQ(std::to_string(theory->page_label_rect->w), label_text_for("Page 7/12"));
    app->set_language("rus");
    EXPECT_EQ(theory->page_index, 7);
    EXPECT_EQ(theory->page_scroll, 20);
    // Read on into the third section: the English page kept from the second is left behind.
    theory->go_to_page(12);
    app->set_language("eng");
    EXPECT_EQ(theory->page_index, 9);
}

TEST_F(TheoryPlaceTest, PageAndScrollSurviveAVisitToTheDemo) {
    theory->go_to_page(8);
    theory->page_scroll = 30;
    // To the demo and back through the menu, one frame per screen change; the page and scroll are
    // kept.
    theory->to_menu();
    frame();
    app->menu_screen->to_demo();
    frame();
    app->demo_screen->to_menu();
    frame();
    app->menu_screen->to_theory();
    frame();
    EXPECT_EQ(app->active_screen, theory);
    EXPECT_EQ(theory->page_index, 8);
    EXPECT_EQ(theory->page_scroll, 30);
    EXPECT_EQ(std::to_string(theory->page_label_rect->w), label_text_for("Page 9/12"));
}

// ---- The typed page number -----------------------------------------------------------

struct TypedCase {
    // One typing case: the keys pressed and the 0-based page expected after them.
    const char* name;
    std::vector<SDL_Keycode> keys;
    int expected_page;
};

class TheoryTypedPageTest : public TheoryScreenTest,
                            public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TheoryTypedPageTest, TypedNumberGoesToItsPage) {
    TheoryScreen& theory = start_with_pages(12);
    theory.go_to_page(4);
    // A click on the page label starts the page-number entry.
    push_click(theory.page_label_rect->center_x(), theory.page_label_rect->center_y());
    frame();
    ASSERT_TRUE(theory.page_entry_active);
    for (SDL_Keycode key : GetParam().keys)
        push_key(key);
    frame();
    EXPECT_FALSE(theory.page_entry_active);
    EXPECT_EQ(theory.page_index, GetParam().expected_page);
    EXPECT_EQ(app->active_screen, &theory);
}

// Typed numbers are 1-based over 12 pages, so "7" is index 6 and "99" is clamped to index 11.
// Typing stops at two digits, the last page's count, so "111" reads as 11, index 10. Enter alone
// or Escape keeps page 4, and Space and End are ignored while a number is being typed.
INSTANTIATE_TEST_SUITE_P(
    Typed, TheoryTypedPageTest,
    ::testing::Values(
        TypedCase{"Seven", {SDLK_7, SDLK_RETURN}, 6},
        TypedCase{"KeypadTen", {SDLK_KP_1, SDLK_KP_0, SDLK_KP_ENTER}, 9},
        TypedCase{"PastTheEndGoesToTheLast", {SDLK_9, SDLK_9, SDLK_RETURN}, 11},
        TypedCase{"ZeroGoesToTheFirst", {SDLK_0, SDLK_RETURN}, 0},
        TypedCase{"NoMoreDigitsThanTheLastPageHas", {SDLK_1, SDLK_1, SDLK_1, SDLK_RETURN}, 10},
        TypedCase{"BackspaceTakesADigitBack",
                  {SDLK_1, SDLK_2, SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_3, SDLK_RETURN},
                  2},
        TypedCase{"NothingTyped", {SDLK_RETURN}, 4},
        TypedCase{"EscapeForgetsIt", {SDLK_2, SDLK_ESCAPE}, 4},
        TypedCase{"OtherKeysWait", {SDLK_SPACE, SDLK_END, SDLK_3, SDLK_RETURN}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TheoryScreenTest, TypedNumberShowsInAFieldAndAPressElsewhereForgetsIt) {
    TheoryScreen& theory = start_with_pages(12);
    const IntRect label = *theory.page_label_rect;
    // Hovering over the label turns the pointer into a hand.
    push_mouse_event(SDL_MOUSEMOTION, label.center_x(), label.center_y());
    frame();
    EXPECT_TRUE(theory.hand_pointer()) << "the label shows that it takes a click";
    push_click(label.center_x(), label.center_y());
    push_key(SDLK_8);
    frame();
    ASSERT_TRUE(theory.page_entry_active);
    EXPECT_EQ(theory.page_entry_text, "8");
    // The field lies inside the label, which stays inside the card, clear of the button.
    const IntRect field = theory.page_entry_rect;
    EXPECT_TRUE(theory.page_label_rect->contains({field.x, field.y}));
    EXPECT_LE(field.right(), theory.page_label_rect->right());
    EXPECT_LE(theory.page_label_rect->bottom(), theory.content_rect.bottom());
    EXPECT_LT(theory.contents_button ? theory.contents_button->rect.right() : 0,
              theory.page_label_rect->x);
    // The field's left edge is drawn close to the accent colour, allowing 40 per channel.
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, field.x + 1, field.center_y()),
                            TheoryScreen::ACCENT, 40));
    push_key(SDLK_ESCAPE);
    frame();
    EXPECT_FALSE(theory.page_entry_active);
    EXPECT_EQ(app->active_screen, &theory) << "the first Esc only forgets the number";

    push_click(label.center_x(), label.center_y());
    push_key(SDLK_5);
    // A press elsewhere drops the typed 5 and still does its own job, turning to page 1.
    push_click(theory.next_button->rect.center_x(), theory.next_button->rect.center_y());
    frame();
    EXPECT_FALSE(theory.page_entry_active);
    EXPECT_EQ(theory.page_index, 1) << "the press forgets the number and turns the page";
}

TEST_F(TheoryScreenTest, ShippedDocumentsLoadInBothLanguages) {
    // Both shipped documents load with no message and more than one page.
    TheoryScreen& theory = start({});
    EXPECT_TRUE(theory.status_lines.empty());
    EXPECT_GT(theory.page_sizes.size(), 1u);
    app->set_language("rus");
    EXPECT_TRUE(theory.status_lines.empty());
    EXPECT_GT(theory.page_sizes.size(), 1u);
}

// ---- Memory ------------------------------------------------------------------------

// A "Vm..." figure of /proc/self/status in KiB; -1 where there is none.
long status_kb(const std::string& field) {
    // Each line reads like "VmRSS:  12345 kB"; where the file cannot be opened the loop does not
    // run and -1 is returned.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

long resident_kb() {
    return status_kb("VmRSS");
}

TEST_F(TheoryScreenTest, StartUpRendersNothingUntilTheScreenIsShown) {
    // The app is built without start, so the theory screen is not active at first.
    use_resource_copy();
    make_app({1024, 640});
    frame();
    const TheoryScreen& theory = *app->theory_screen;
    EXPECT_TRUE(theory.page_sizes.empty());
    // Before it is shown, the screen has read no page sizes and holds no page images.
    EXPECT_EQ(theory.page_image_bytes(), 0u);
    app->active_screen = app->theory_screen.get();
    frame();
    EXPECT_GT(theory.page_sizes.size(), 1u);
    EXPECT_GT(theory.page_image_bytes(), 0u);
}

TEST_F(TheoryScreenTest, LongDocumentKeepsItsPagesWithinTheMemoryLimit) {
    // 200 A4 pages, 1190 x 1684 pixels (8 MB) each once rendered: 1.6 GB
    // for the whole document.
    TheoryScreen& theory = start(
        [](const fs::path& theory_dir) { write_pdf(theory_dir / "theory_en.pdf", 200, 595, 842); },
        {1920, 1080});
    ASSERT_EQ(theory.page_sizes.size(), 200u);
    const long before = resident_kb();
    std::size_t most = theory.page_image_bytes();
    for (int i = 1; i < 200; ++i) {
        theory.next_page();
        // Every page turned is checked on screen, so each one really is rendered.
        ASSERT_TRUE(colors_near(shown_page_color(), PAGE_COLORS[i % 3], 3)) << "page " << i;
        most = std::max(most, theory.page_image_bytes());
    }
    // Three steps back, to pages 198, 197 and 196.
    for (int i = 0; i < 3; ++i) {  // and back, from the kept pages
        theory.last_page();
        ASSERT_TRUE(colors_near(shown_page_color(), PAGE_COLORS[(198 - i) % 3], 3));
    }
    EXPECT_LE(most, TheoryScreen::PAGE_MEMORY_LIMIT);
    // The peak is checked only where /proc is present and no address sanitizer changes resident
    // memory.
    if (before > 0 && !UNDER_ADDRESS_SANITIZER) {
        // Pages kept as they are read would take a share of the document that grows with every
        // page turned; a quarter of it is far beyond what any allocator keeps for reuse.
        const long whole_document_kb = 200L * 1190 * 1684 * 4 / 1024;
        // The whole document is 200 × 1190 × 1684 × 4 / 1024 = 1,565,593 KiB; a quarter of it is
        // about 391,398 KiB above the starting resident size.
        EXPECT_LT(status_kb("VmHWM") - before, whole_document_kb / 4) << "peak resident memory";
    }
}

TEST_F(TheoryScreenTest, JumpsRenderOnlyThePagesShown) {
    // 200 A4 pages of 1190 x 1684 pixels (8 MB) once rendered.
    TheoryScreen& theory = start(
        [](const fs::path& theory_dir) { write_pdf(theory_dir / "theory_en.pdf", 200, 595, 842); },
        {1366, 768});
    ASSERT_EQ(theory.page_sizes.size(), 200u);
    // The first page, and the second ahead of time.
    EXPECT_LE(theory.pages_rendered(), 2);
    const int before = theory.pages_rendered();
    push_key(SDLK_END);
    frame();
    EXPECT_TRUE(colors_near(shown_page_color(), PAGE_COLORS[199 % 3], 3));
    // End renders page 199 alone, none of the pages between.
    EXPECT_EQ(theory.pages_rendered(), before + 1) << "only the last page";
    // A typed number: that page and the one after it.
    theory.start_page_entry();
    for (SDL_Keycode key : {SDLK_1, SDLK_0, SDLK_0, SDLK_RETURN})
        push_key(key);
    frame();
    // "100" is 1-based, so index 99; it and the page after it add at most two renders.
    EXPECT_EQ(theory.page_index, 99);
    EXPECT_TRUE(colors_near(shown_page_color(), PAGE_COLORS[99 % 3], 3));
    EXPECT_LE(theory.pages_rendered(), before + 3);
    // What is kept: the page on show, its neighbour ahead, the scaled page; never what lay
    // between.
    EXPECT_LE(theory.page_image_bytes(), std::size_t(3) * 1190 * 1684 * 4);
}

TEST_F(TheoryScreenTest, TwelvePagesStayUnder400MbAndLanguageSwitchesDoNotAddUp) {
    if (resident_kb() < 0)
        GTEST_SKIP() << "no /proc/self/status here";
    if (UNDER_ADDRESS_SANITIZER)
        GTEST_SKIP() << "resident memory is the sanitizer's here";
    // A4 pages: 1190 x 1684 pixels each once rendered.
    TheoryScreen& theory = start(
        [](const fs::path& theory_dir) {
            write_pdf(theory_dir / "theory_en.pdf", 12, 595, 842);
            write_pdf(theory_dir / "theory_ru.pdf", 12, 595, 842);
        },
        {1920, 1080});
    ASSERT_EQ(theory.page_sizes.size(), 12u);
    frame();
    // What one open document holds: the page on show, rendered and scaled, and the next.
    const long document_kb = long(theory.page_image_bytes() / 1024);
    // One open document's images come to more than 8 MiB, since a single rendered page is about
    // 7.6 MiB.
    ASSERT_GT(document_kb, 8 * 1024);
    for (int i = 0; i < 10; ++i) {
        // Ten switches first, so that resident memory reaches a steady level before it is
        // measured.
        app->toggle_language();
        frame();
    }
    const long settled = resident_kb();
    EXPECT_LT(settled, 400 * 1024);
    // The bound below is 40 / 5 = 8 documents' worth, far less than the forty a switch that kept
    // its old document would add.
    constexpr int SWITCHES = 40;
    for (int i = 0; i < SWITCHES; ++i) {
        app->toggle_language();
        frame();
    }
    ASSERT_EQ(theory.page_sizes.size(), 12u);
    // A switch that kept the document it replaced would add one every time, forty in all; what
    // an allocator keeps for reuse does not grow with the number of switches, and stays far
    // below a fifth of that.
    EXPECT_LT(resident_kb() - settled, SWITCHES / 5 * document_kb);
}

// ---- Documents made to stall or crash a reader ----------------------------------------------

// A document of thousands of pages opens at its first page having read that page's size alone;
// every other size is read when its page is shown, so opening costs the same for any length.
TEST_F(TheoryScreenTest, ALongDocumentOpensWithoutReadingEveryPageSize) {
    constexpr int PAGES = 3000;
    // Widths run from 300 to 360 points in steps of 10, so pages differ in size and a size read
    // for one page is no guide to another.
    const auto size = [](int i) { return Size{300 + i % 7 * 10, 424}; };
    TheoryScreen& theory = start([&](const fs::path& dir) {
        write_file_atomic(dir / "theory_en.pdf", many_pages_pdf(PAGES, size));
    });
    ASSERT_EQ(theory.page_sizes.size(), std::size_t(PAGES));
    ASSERT_TRUE(theory.status_lines.empty());
    const auto sizes_read = [&] {
        // Sizes not read yet have zero width, so counting positive widths counts the pages read.
        return std::count_if(theory.page_sizes.begin(), theory.page_sizes.end(),
                             [](Size s) { return s.width > 0; });
    };
    // The page on show, and the one rendered ahead of it.
    EXPECT_LE(sizes_read(), 2);
    // The first page is 300 x 424 points, 600 x 848 pixels.
    EXPECT_EQ(theory.page_sizes.front(), (Size{600, 848}));

    push_key(SDLK_END);
    frame();
    EXPECT_EQ(theory.page_index, PAGES - 1);
    // 2999 % 7 = 3, so the last page is 330 x 424 points, 660 x 848 pixels.
    const Size last{2 * size(PAGES - 1).width, 2 * size(PAGES - 1).height};
    EXPECT_EQ(theory.page_sizes.back(), last);
    const IntRect& shown = theory.scaled_pages.back().rect;
    // The page on show keeps the last page's own aspect ratio, which shows its size was read
    // before layout.
    EXPECT_NEAR(double(shown.w) / shown.h, double(last.width) / last.height, 0.01);
    EXPECT_LE(sizes_read(), 4);
}

// An outline nested sixty thousand levels deep is read to the depth limit, with a note on
// standard error; the document opens and its contents list those levels.
TEST_F(TheoryContentsTest, AnOutlineNestedWithoutEndIsCutWithANote) {
    ::testing::internal::CaptureStderr();
    TheoryScreen& theory = start([](const fs::path& dir) {
        // deep_outline_pdf writes an outline nested 60000 levels deep, each entry inside the one
        // before.
        write_file_atomic(dir / "theory_en.pdf", deep_outline_pdf(60000));
    });
    const std::string note = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(theory.status_lines.empty());
    // Reading stops after MAX_OUTLINE_DEPTH entries, one per level, and the note on stderr names
    // the file and the outline.
    ASSERT_EQ(theory.outline.size(), std::size_t(MAX_OUTLINE_DEPTH));
    EXPECT_EQ(theory.outline.back().level, MAX_OUTLINE_DEPTH - 1);
    EXPECT_NE(note.find("theory_en.pdf"), std::string::npos) << note;
    EXPECT_NE(note.find("outline"), std::string::npos) << note;
    theory.toggle_contents();
    frame();
    EXPECT_EQ(theory.contents_rows.size(), std::size_t(MAX_OUTLINE_DEPTH));
    // The deepest entry kept has its own row, and clicking it goes to page 0.
    click_row(MAX_OUTLINE_DEPTH - 1);
    EXPECT_EQ(theory.page_index, 0);
}

}  // namespace
}  // namespace kelvarium::testing
