/*
 * Checks how the tutorial screen turns a language file's "menu_tutorial" entry into text, and how
 * it lays out, scrolls and leaves that text. The parameterized content suite feeds
 * resolve_tutorial_content raw JSON values and language codes, then compares the result with the
 * built-in fallbacks. The screen fixture edits a copy of the resources, builds the app and makes
 * the tutorial the active screen. Mouse, wheel and key events are pushed onto the SDL queue and
 * take effect only when frame() runs. The tests then read the screen's layout fields and the
 * pixels drawn to app->screen.
 */
#include "screens/tutorial_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/menu_screen.h"
#include "screens/screen_test_support.h"
#include "support/app_fixture.h"

namespace kelvarium::testing {
namespace {

// ---- Content and its fallbacks ---------------------------------------------

struct ContentCase {
    // Becomes the gtest name suffix through the generator below, so each case needs a distinct
    // identifier-safe name.
    std::string name;
    // std::nullopt means the key is absent from the file, which is a different input from a value
    // of the wrong JSON type.
    std::optional<Json> value;
    std::string lang;
    TutorialContent expected;
};

// Expected English fallback; one case reuses its sections where the file's title survives but none
// of its sections do.
const TutorialContent ENGLISH_BUILTIN{
    "Quick tutorial", {{"Main actions", {"- Press \"Demonstration\" to open the scene."}}}};
const TutorialContent RUSSIAN_BUILTIN{
    "Краткий туториал", {{"Главные действия", {"- Нажмите «Демонстрация», чтобы открыть сцену."}}}};

// The cases show these rules. A missing key or a non-object value gives the built-in text; "deu"
// falls back to English. The title is kept untrimmed, while headings and items are trimmed. A
// section is dropped if its heading is blank or if its items are missing, are not a list, or hold
// no non-blank string. When no section survives, the built-in sections are used with the file's
// title. An empty title with no sections gives the whole built-in content.
std::vector<ContentCase> content_cases() {
    return {
        {"MissingKeyEnglish", std::nullopt, "eng", ENGLISH_BUILTIN},
        {"MissingKeyRussian", std::nullopt, "rus", RUSSIAN_BUILTIN},
        {"OtherCodeIsEnglish", std::nullopt, "deu", ENGLISH_BUILTIN},
        {"TextInsteadOfObject", Json("just a text"), "rus", RUSSIAN_BUILTIN},
        {"SectionsWithoutHeadingsOrItemsKeepTheFileTitle",
         Json::parse(R"({"title": "  My guide", "sections": [
             {"heading": "   ", "items": ["a"]},
             {"heading": "No items"},
             {"heading": "Items not a list", "items": "a"},
             {"items": ["b"]},
             "not an object"]})"),
         "eng",
         {"  My guide", ENGLISH_BUILTIN.sections}},
        {"EmptyTitleFallsBack", Json::parse(R"({"title": "", "sections": []})"), "eng",
         ENGLISH_BUILTIN},
        {"BadItemsDroppedAndEmptiedSectionDropped",
         Json::parse(R"({"title": "T", "sections": [
             {"heading": " First ", "items": [" one ", 5, "   ", null, "two"]},
             {"heading": "Second", "items": [7, "  "]},
             {"heading": "Third", "items": ["three"]}]})"),
         "eng",
         {"T", {{"First", {"one", "two"}}, {"Third", {"three"}}}}},
    };
}

// Holds no state; each case is fully described by its ContentCase.
class TutorialContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(TutorialContentTest, ResolvesWithFallbacks) {
    const TutorialContent content = resolve_tutorial_content(GetParam().value, GetParam().lang);
    EXPECT_EQ(content.title, GetParam().expected.title);
    // ASSERT rather than EXPECT, so the loop below never indexes past the expected sections.
    ASSERT_EQ(content.sections.size(), GetParam().expected.sections.size());
    for (std::size_t i = 0; i < content.sections.size(); ++i) {
        EXPECT_EQ(content.sections[i].heading, GetParam().expected.sections[i].heading);
        EXPECT_EQ(content.sections[i].items, GetParam().expected.sections[i].items);
    }
}

// The generator names each instance after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, TutorialContentTest, ::testing::ValuesIn(content_cases()),
                         [](const auto& info) { return info.param.name; });

// ---- The screen --------------------------------------------------------------

Json long_tutorial(int section_count = 4) {
    // Builds a guide whose sections each hold six items long enough to wrap; the default of four
    // sections already overflows the card at 1600x900.
    Json sections = Json::array();
    for (int s = 0; s < section_count; ++s) {
        Json items = Json::array();
        for (int i = 0; i < 6; ++i)
            items.push_back(
                "- An item long enough to need a second line when it is set in the "
                "card of the tutorial screen, number " +
                std::to_string(i));
        // Headings are "Section 0", "Section 1" and so on, so each heading is distinct.
        sections.push_back({{"heading", "Section " + std::to_string(s)}, {"items", items}});
    }
    return {{"title", "Guide"}, {"sections", sections}};
}

class TutorialScreenTest : public AppTest {
  protected:
    // Starts the program with "menu_tutorial" of the English file set to
    // `tutorial` (removed when null) and shows the tutorial.
    TutorialScreen& start(const Json& tutorial, Size size = {1600, 900}) {
        // Edits go to a resource copy, so the files other tests read stay untouched.
        const auto root = use_resource_copy();
        edit_language_file(root, "eng", [&](Json& texts) {
            // A null JSON removes the key, so start(Json()) exercises the built-in English
            // tutorial.
            if (tutorial.is_null())
                texts.erase("menu_tutorial");
            else
                texts["menu_tutorial"] = tutorial;
        });
        // The app is made after the edit, so it reads the edited language file.
        make_app(size);
        app->onboarding_menu_done = true;
        // The tutorial is activated by assignment, without going through the menu.
        app->active_screen = app->tutorial_screen.get();
        return *app->tutorial_screen;
    }
};

TEST_F(TutorialScreenTest, LongTextFillsTheCardAt1600x900AndScrolls) {
    TutorialScreen& tutorial = start(long_tutorial());
    // The card takes all the height between the top margin (48) and the button: 900 - 48 - 48
    // - 60 - 24 = 720.
    EXPECT_EQ(tutorial.card_padding, 40);
    // Centred horizontally: 280 + 1040 + 280 = 1600.
    EXPECT_EQ(tutorial.card_rect, (IntRect{280, 48, 1040, 720}));
    // The view is the card less its padding on both sides: 720 - 80 = 640 tall and 1040 - 80 = 960
    // wide.
    EXPECT_EQ(tutorial.scroll_view_height, 720 - 2 * 40);
    EXPECT_GT(tutorial.content_height, tutorial.scroll_view_height);
    EXPECT_EQ(tutorial.scroll_max_offset, tutorial.content_height - tutorial.scroll_view_height);
    // The button is centred as well (640 + 320 + 640 = 1600) and stands 24 below the card: 48 +
    // 720 + 24 = 792.
    EXPECT_EQ(tutorial.back_button->rect, (IntRect{640, 792, 320, 60}));
    EXPECT_EQ(tutorial.back_button->font.pixel_size(), 25);
    // Every line fits the text width of 960.
    for (const auto& text : tutorial.text_layout)
        EXPECT_LE(text.image.width(), 960);
}

// The built-in English text has one section with one item, far less than the 720 the card may
// take.
TEST_F(TutorialScreenTest, ShortTextShrinksTheCardAndTheWheelDoesNothing) {
    TutorialScreen& tutorial = start(Json());
    ASSERT_EQ(tutorial.text_layout.size(), 4u);  // title, heading, one item's mark and words
    EXPECT_LT(tutorial.content_height + 2 * 40, 720);
    // Below the cap, the card is exactly the content plus the padding above and below it.
    EXPECT_EQ(tutorial.card_rect.h, tutorial.content_height + 2 * 40);
    EXPECT_EQ(tutorial.scroll_max_offset, 0);
    // The button follows the shorter card: top margin 48, the card, then a gap of 24.
    EXPECT_EQ(tutorial.back_button->rect.y, 48 + tutorial.card_rect.h + 24);
    // A negative wheel y scrolls down; with a largest offset of 0 it has nothing to move.
    push_wheel(-1, 800, 200);
    frame();
    EXPECT_EQ(tutorial.scroll_offset, 0);
}

TEST_F(TutorialScreenTest, WheelScrollsByStepsWithinTheLimits) {
    TutorialScreen& tutorial = start(long_tutorial());
    const int limit = tutorial.scroll_max_offset;
    const int step = tutorial.scroll_step;
    // One wheel notch moves three body lines.
    EXPECT_EQ(step, 3 * tutorial.body_font.line_height());
    ASSERT_GT(limit, step);
    // A positive wheel y scrolls up; at offset 0 it is clamped and stays there.
    push_wheel(1, 800, 300);  // up at the top
    frame();
    EXPECT_EQ(tutorial.scroll_offset, 0);
    push_wheel(-1, 800, 300);
    frame();
    EXPECT_EQ(tutorial.scroll_offset, step);
    // A hundred notches in one frame would run far past the limit; the offset is clamped to
    // scroll_max_offset.
    for (int i = 0; i < 100; ++i)
        push_wheel(-1, 800, 300);
    frame();
    EXPECT_EQ(tutorial.scroll_offset, limit);
    push_wheel(-1, 800, 300);  // down at the bottom
    frame();
    EXPECT_EQ(tutorial.scroll_offset, limit);
}

TEST_F(TutorialScreenTest, ScrollSurvivesVisitsAndIsClampedByALargerWindow) {
    TutorialScreen& tutorial = start(long_tutorial());
    tutorial.scroll_offset = tutorial.scroll_max_offset;
    // (800, 820) lies inside the button rect {640, 792, 320, 60}, which spans x 640..959 and y
    // 792..851.
    push_click(800, 820);  // the menu button
    frame();
    EXPECT_EQ(app->active_screen, app->menu_screen.get());
    // Coming back by assignment keeps the offset, because showing the screen again does not reset
    // it.
    app->active_screen = &tutorial;
    frame();
    EXPECT_EQ(tutorial.scroll_offset, tutorial.scroll_max_offset);
    const int before = tutorial.scroll_offset;
    // A taller window gives the card more height and so a smaller largest offset; the kept offset
    // is clamped down to it.
    app->handle_resize({1600, 1400});
    EXPECT_LT(tutorial.scroll_max_offset, before);
    EXPECT_EQ(tutorial.scroll_offset, tutorial.scroll_max_offset);
}

TEST_F(TutorialScreenTest, ScrolledTextIsClippedToTheCardInside) {
    TutorialScreen& tutorial = start(long_tutorial());
    // Offset 100 moves the title and the top of the first heading up past the view's top edge.
    tutorial.scroll_offset = 100;
    frame();
    const IntRect& card = tutorial.card_rect;
    const int p = tutorial.card_padding;
    // The padding band above the text view stays white although the heading,
    // moved up by the scroll, partly lies there.
    for (int y = card.y + 10; y < card.y + p; ++y)
        for (int x = card.x + p; x < card.x + 400; ++x)
            ASSERT_TRUE(colors_near(surface_pixel(app->screen, x, y), {255, 255, 255}, 0))
                << x << ", " << y;
    // Dark text pixels do appear inside the view.
    int dark = 0;
    // Below the padding band, pixels with red under 100 are counted as text; more than 50 shows
    // text is drawn there.
    for (int y = card.y + p; y < card.y + 200; ++y)
        for (int x = card.x + p; x < card.x + 400; ++x)
            dark += surface_pixel(app->screen, x, y).r < 100;
    EXPECT_GT(dark, 50);
}

// Each button gets a fresh app, because the first click already leaves the tutorial.
TEST_F(TutorialScreenTest, AnyMouseButtonOnTheMenuButtonReturnsToTheMenu) {
    for (int button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
        // TearDown then SetUp rebuilds the fixture, and start() then edits a new resource copy.
        TearDown();
        SetUp();
        start(long_tutorial());
        push_click(700, 820, button);
        frame();
        EXPECT_EQ(app->active_screen, app->menu_screen.get()) << "button " << button;
    }
}

TEST_F(TutorialScreenTest, APressBesideTheMenuButtonStays) {
    TutorialScreen& tutorial = start(long_tutorial());
    // One pixel left of the button's left edge, which is at 640.
    push_click(639, 820);
    // One pixel above the button's top edge, which is at 792; neither press leaves the screen.
    push_click(800, 791);
    frame();
    EXPECT_EQ(app->active_screen, &tutorial);
}

TEST_F(TutorialScreenTest, SmallWindowKeepsCardAndButtonInsideWithABackgroundOfItsOwnSize) {
    TutorialScreen& tutorial = start(long_tutorial());
    // Resize goes straight to the screen, not through app->handle_resize.
    tutorial.on_window_resize({800, 600});
    EXPECT_EQ(tutorial.background.size(), (Size{800, 600}));
    const IntRect window{0, 0, 800, 600};
    EXPECT_EQ(tutorial.card_rect.intersected(window), tutorial.card_rect);
    EXPECT_EQ(tutorial.back_button->rect.intersected(window), tutorial.back_button->rect);
    // Even squeezed, the button stays below the card and does not overlap it.
    EXPECT_GT(tutorial.back_button->rect.y, tutorial.card_rect.bottom());
    // At 800x600 the long text still overflows, so it keeps scrolling.
    EXPECT_GT(tutorial.scroll_max_offset, 0);
}

// A text taller than its card shows a scroll bar beside it, whose thumb moves with the text.
TEST_F(TutorialScreenTest, ScrollingTextShowsAScrollBar) {
    TutorialScreen& tutorial = start(long_tutorial());
    ASSERT_GT(tutorial.scroll_max_offset, 0);
    // Draws a frame, then scans the track's centre column from the top down. The first pixel with
    // red under 180 is taken as the thumb's top; -1 means no thumb was found.
    const auto thumb_top = [&] {
        const IntRect& track = tutorial.scroll_track;
        frame();
        for (int y = track.y; y < track.bottom(); ++y) {
            if (surface_pixel(app->screen, track.center_x(), y).r < 180)
                return y;
        }
        return -1;
    };
    const int at_top = thumb_top();
    EXPECT_EQ(at_top, tutorial.scroll_track.y);
    tutorial.scroll_offset = tutorial.scroll_max_offset;
    // The offset was set directly, so a redraw is requested for the next frame to paint the bar at
    // its new place.
    app->request_redraw();
    EXPECT_GT(thumb_top(), at_top);
}

// ---- Reading with the keys and the scroll bar ----------------------------------------

enum class Place { Top, Middle, Bottom };

struct TutorialKeyCase {
    const char* name;
    SDL_Keycode key;
    // SDL modifier bits; KMOD_LSHIFT turns Space into a move back.
    Uint16 mod;
    // Where the offset starts before the key is pressed.
    Place from;
    // The offset expected from the start offset, the line's step, a view less a line and the
    // largest offset.
    int (*expected)(int start, int line, int view, int max);
};

class TutorialKeyTest : public TutorialScreenTest,
                        public ::testing::WithParamInterface<TutorialKeyCase> {};

TEST_P(TutorialKeyTest, KeyMovesThroughTheText) {
    const TutorialKeyCase& c = GetParam();
    // Ten sections make the text long enough for the page checks below.
    TutorialScreen& tutorial = start(long_tutorial(10));
    const int max = tutorial.scroll_max_offset;
    const int line = tutorial.line_step;
    // A page moves by the view height less one line step.
    const int view = tutorial.scroll_view_height - line;
    // With max > 2 * view, max / 2 ± view stays inside 0..max, so no page case from the middle is
    // hidden by clamping.
    ASSERT_GT(max, 2 * view) << "the text must scroll by more than two views";
    const int start_offset = c.from == Place::Top ? 0 : c.from == Place::Bottom ? max : max / 2;
    tutorial.scroll_offset = start_offset;
    // Zero-initialised, so only the key's type, symbol and modifiers are set.
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = c.key;
    event.key.keysym.mod = c.mod;
    SDL_PushEvent(&event);
    frame();
    EXPECT_EQ(tutorial.scroll_offset, c.expected(start_offset, line, view, max));
    // No key in these cases leaves the tutorial.
    EXPECT_EQ(app->active_screen, &tutorial);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TutorialKeyTest,
    ::testing::Values(TutorialKeyCase{"Home", SDLK_HOME, 0, Place::Middle,
                                      [](int, int, int, int) { return 0; }},
                      TutorialKeyCase{"End", SDLK_END, 0, Place::Middle,
                                      [](int, int, int, int max) { return max; }},
                      TutorialKeyCase{"PageDown", SDLK_PAGEDOWN, 0, Place::Top,
                                      [](int, int, int view, int) { return view; }},
                      TutorialKeyCase{"PageDownAtTheBottomStays", SDLK_PAGEDOWN, 0, Place::Bottom,
                                      [](int, int, int, int max) { return max; }},
                      TutorialKeyCase{"PageUp", SDLK_PAGEUP, 0, Place::Middle,
                                      [](int start, int, int view, int) { return start - view; }},
                      TutorialKeyCase{"PageUpAtTheTopStays", SDLK_PAGEUP, 0, Place::Top,
                                      [](int, int, int, int) { return 0; }},
                      TutorialKeyCase{"Space", SDLK_SPACE, 0, Place::Middle,
                                      [](int start, int, int view, int) { return start + view; }},
                      TutorialKeyCase{"ShiftSpace", SDLK_SPACE, KMOD_LSHIFT, Place::Middle,
                                      [](int start, int, int view, int) { return start - view; }},
                      TutorialKeyCase{"Down", SDLK_DOWN, 0, Place::Top,
                                      [](int, int line, int, int) { return line; }},
                      TutorialKeyCase{"DownAtTheBottomStays", SDLK_DOWN, 0, Place::Bottom,
                                      [](int, int, int, int max) { return max; }},
                      TutorialKeyCase{"Up", SDLK_UP, 0, Place::Middle,
                                      [](int start, int line, int, int) { return start - line; }},
                      TutorialKeyCase{"UpAtTheTopStays", SDLK_UP, 0, Place::Top,
                                      [](int, int, int, int) { return 0; }},
                      TutorialKeyCase{"OtherKeyDoesNothing", SDLK_a, 0, Place::Middle,
                                      [](int start, int, int, int) { return start; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape leaves the screen but keeps the scroll position for the next visit.
TEST_F(TutorialScreenTest, EscapeGoesBackToTheMenu) {
    TutorialScreen& tutorial = start(long_tutorial());
    tutorial.scroll_offset = 100;
    push_key(SDLK_ESCAPE);
    frame();
    EXPECT_EQ(app->active_screen, app->menu_screen.get());
    EXPECT_EQ(tutorial.scroll_offset, 100);
}

TEST_F(TutorialScreenTest, ScrollBarFollowsADragAndAPressOnTheTrack) {
    TutorialScreen& tutorial = start(long_tutorial());
    const IntRect track = tutorial.scroll_track;
    // Bar geometry is computed from the current offset; at offset 0 the thumb starts at the
    // track's top.
    ScrollBar bar = tutorial._scroll_bar();
    ASSERT_EQ(bar.thumb.y, track.y);
    // Dragged by its middle past the bottom: the end of the text.
    push_mouse_event(SDL_MOUSEBUTTONDOWN, track.center_x(), bar.thumb.center_y());
    push_mouse_event(SDL_MOUSEMOTION, track.center_x(), track.bottom() + 200);
    frame();
    EXPECT_EQ(tutorial.scroll_offset, tutorial.scroll_max_offset);
    EXPECT_EQ(tutorial._scroll_bar().thumb.bottom(), track.bottom());
    // Halfway up the travel, half the text.
    bar = tutorial._scroll_bar();
    // Travel is how far the thumb's top can move, from track.y to track.bottom() - thumb.h.
    const int travel = track.h - bar.thumb.h;
    // Holding the thumb by its middle, this pointer y puts the thumb's top at track.y + travel /
    // 2, half the travel.
    push_mouse_event(SDL_MOUSEMOTION, track.center_x(), track.y + travel / 2 + bar.thumb.h / 2);
    frame();
    // One pixel of travel is worth max / travel offset units, plus one for rounding. For example,
    // max 2000 and travel 400 allow an error of 6.
    EXPECT_NEAR(tutorial.scroll_offset, tutorial.scroll_max_offset / 2,
                tutorial.scroll_max_offset / travel + 1);
    // Released, the pointer moves freely.
    const int kept = tutorial.scroll_offset;
    // After release, motion over the track's top must not move the text.
    push_mouse_event(SDL_MOUSEBUTTONUP, track.center_x(), track.y);
    push_mouse_event(SDL_MOUSEMOTION, track.center_x(), track.y);
    frame();
    EXPECT_EQ(tutorial.scroll_offset, kept);
    // A press on the track above the thumb, in the padding beside the thin bar, brings the thumb
    // there.
    push_mouse_event(SDL_MOUSEBUTTONDOWN, track.right() + 3, track.y + 1);
    push_mouse_event(SDL_MOUSEBUTTONUP, track.right() + 3, track.y + 1);
    frame();
    EXPECT_EQ(tutorial.scroll_offset, 0);
    EXPECT_EQ(app->active_screen, &tutorial);
}

// The view shows whole lines only: a line that would cross its bottom edge waits below it, and
// the strip it would take stays white.
TEST_F(TutorialScreenTest, NoLineIsCutAtTheBottomOfTheView) {
    TutorialScreen& tutorial = start(long_tutorial());
    const IntRect& view = tutorial.view_rect;
    int checked = 0;
    // Offsets go up in steps of 5 until four offsets with a line crossing the bottom edge have
    // been checked.
    for (int offset = 0; offset <= tutorial.scroll_max_offset; offset += 5) {
        tutorial.scroll_offset = offset;
        const TutorialScreen::PlacedText* cut = nullptr;
        for (const auto& text : tutorial.text_layout) {
            // Screen y of the text at this offset: its layout y shifted by the view's top and the
            // scroll.
            const int y = view.y - offset + text.offset.y;
            if (y < view.bottom() && y + text.image.height() > view.bottom())
                cut = &text;
        }
        if (!cut)
            continue;
        // The layout reports the crossing line as not shown.
        EXPECT_FALSE(tutorial._line_shown(*cut)) << "offset " << offset;
        app->request_redraw();
        frame();
        const int top = view.y - offset + cut->offset.y;
        int dark = 0;
        // The scan runs from the line's top, or the view's top if higher, down to the view's
        // bottom over the first 400 columns. Red under 200 counts as drawn.
        for (int y = std::max(top, view.y); y < view.bottom(); ++y)
            for (int x = view.x; x < view.x + std::min(view.w, 400); ++x)
                dark += surface_pixel(app->screen, x, y).r < 200;
        EXPECT_EQ(dark, 0) << "a sliced line shows at offset " << offset;
        if (++checked == 4)
            break;
    }
    // The long text must give at least four such offsets, or the check above proved nothing.
    EXPECT_EQ(checked, 4);
}

// Each language has its own wording, so the same section stands at another offset in each: the
// switch keeps the section on show, as far into it as it was.
TEST_F(TutorialScreenTest, LanguageSwitchKeepsTheSectionOnShow) {
    const auto root = use_resource_copy();
    Json english = long_tutorial(8);
    Json russian = long_tutorial(8);
    // The Russian sections are longer, one more item each, and their items longer too.
    for (Json& section : russian["sections"])
        section["items"].push_back(
            "- Пункт, которого нет в английском тексте, и он достаточно длинный, чтобы занять "
            "две строки в карточке");
    edit_language_file(root, "eng", [&](Json& texts) { texts["menu_tutorial"] = english; });
    edit_language_file(root, "rus", [&](Json& texts) { texts["menu_tutorial"] = russian; });
    make_app({1366, 768});
    app->onboarding_menu_done = true;
    TutorialScreen& tutorial = *app->tutorial_screen;
    app->active_screen = &tutorial;
    // One top per section, in layout order.
    ASSERT_EQ(tutorial.section_tops.size(), 8u);
    const std::vector<int> english_tops = tutorial.section_tops;
    // Section 4 starts before the largest offset, so the offset can stand at section 3's top
    // without being clamped.
    ASSERT_LT(english_tops[4], tutorial.scroll_max_offset);
    tutorial.scroll_offset = english_tops[3];
    frame();

    // Switching language rebuilds the layout and maps the offset onto the new section tops.
    app->set_language("rus");
    frame();
    ASSERT_EQ(tutorial.section_tops.size(), 8u);
    // The longer Russian items move section 3 to another offset.
    EXPECT_NE(tutorial.section_tops[3], english_tops[3]);
    EXPECT_EQ(tutorial.scroll_offset, tutorial.section_tops[3]);
    // Halfway into the section, and back: halfway into it again.
    tutorial.scroll_offset = (tutorial.section_tops[3] + tutorial.section_tops[4]) / 2;
    app->set_language("eng");
    // Halfway through section 3 maps back to halfway in English, within 2 pixels of rounding.
    EXPECT_NEAR(tutorial.scroll_offset, (english_tops[3] + english_tops[4]) / 2, 2);
}

TEST_F(TutorialScreenTest, BulletLinesHangUnderTheirFirstWord) {
    const std::string item =
        "- Raise the left wall's temperature, press Reset and watch the heat that crosses "
        "the middle of the box grow on the graph, then lower it again and watch the graph "
        "turn and the heat go back";
    TutorialScreen& tutorial = start(
        {{"title", "T"}, {"sections", {{{"heading", "H"}, {"items", {item, "Plain words"}}}}}});
    // Title, heading, the bullet's mark, its lines, and the plain line.
    const auto& layout = tutorial.text_layout;
    // Six entries at least: title, heading, mark, two or more bullet lines, and the plain item.
    ASSERT_GE(layout.size(), 6u);
    // The third entry is the bullet's mark, standing apart from its words at x 0.
    const auto& mark = layout[2];
    EXPECT_EQ(mark.offset.x, 0);
    EXPECT_GT(tutorial.bullet_indent, mark.image.width());
    std::size_t bullet_lines = 0;
    // Entries from index 3 up to the last one are the bullet's lines; the last entry is the plain
    // item.
    for (std::size_t i = 3; i + 1 < layout.size(); ++i) {
        EXPECT_EQ(layout[i].offset.x, tutorial.bullet_indent) << "line " << i;
        EXPECT_LE(layout[i].offset.x + layout[i].image.width(), tutorial.view_rect.w);
        ++bullet_lines;
    }
    EXPECT_GE(bullet_lines, 2u) << "the item must wrap";
    EXPECT_EQ(layout[3].offset.y, mark.offset.y) << "the mark stands on the first line";
    EXPECT_EQ(layout.back().offset.x, 0) << "a plain item does not hang";
}

// ---- Wrapping -----------------------------------------------------------------

class TutorialWrapTest : public TutorialScreenTest {
  protected:
    // Built-in text is enough here; the wrap tests only need the screen's body font.
    void SetUp() override {
        TutorialScreenTest::SetUp();
        tutorial = &start(Json());
    }
    TutorialScreen* tutorial = nullptr;
};

// Runs of spaces collapse to one, and a short item stays on one line.
TEST_F(TutorialWrapTest, ShortBulletIsOneLine) {
    EXPECT_EQ(tutorial->_wrap_text_lines("- Press   Apply", 854),
              (std::vector<std::string>{"- Press Apply"}));
}

TEST_F(TutorialWrapTest, LongBulletContinuesWithTwoSpaces) {
    const std::string item =
        "- Raise the left wall's temperature, press Reset and watch the heat that crosses "
        "the middle of the box grow on the graph";
    const auto lines = tutorial->_wrap_text_lines(item, 300);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines.front().starts_with("- Raise"));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with("  ")) << lines[i];
        // Index 2 is the first character after the two-space hang, which must begin a word.
        EXPECT_NE(lines[i][2], ' ') << lines[i];
    }
    for (const auto& line : lines)
        EXPECT_LE(tutorial->body_font.text_width(line), 300) << line;
}

TEST_F(TutorialWrapTest, PlainParagraphContinuesWithoutIndent) {
    const auto lines = tutorial->_wrap_text_lines(
        "Words that do not start with a dash wrap without any indentation at all", 200);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[1][0], ' ');
}

// A 60-character word wider than 120 is put on its own line and is never split.
TEST_F(TutorialWrapTest, AWordWiderThanTheWidthStandsAlone) {
    const std::string word(60, 'W');
    EXPECT_EQ(tutorial->_wrap_text_lines("a " + word + " b", 120),
              (std::vector<std::string>{"a", word, "b"}));
}

TEST_F(TutorialWrapTest, EmptyLineBetweenParagraphsIsKept) {
    // A line holding only spaces becomes an empty line; empty input gives one empty line, not
    // none.
    EXPECT_EQ(tutorial->_wrap_text_lines("first\n   \nsecond", 854),
              (std::vector<std::string>{"first", "", "second"}));
    EXPECT_EQ(tutorial->_wrap_text_lines("", 854), (std::vector<std::string>{""}));
}

TEST_F(TutorialScreenTest, EmptyLineAddsHalfABodyLine) {
    TutorialScreen& tutorial =
        start({{"title", "T"}, {"sections", {{{"heading", "H"}, {"items", {"first\n\nsecond"}}}}}});
    // Title, heading, "first" and "second"; the empty line adds space but no image.
    ASSERT_EQ(tutorial.text_layout.size(), 4u);
    const auto& first = tutorial.text_layout[2];
    const auto& second = tutorial.text_layout[3];
    // The gap expected between successive laid-out lines.
    const int line_gap = 8;
    EXPECT_EQ(second.offset.y, first.offset.y + first.image.height() + line_gap +
                                   tutorial.body_font.line_height() / 2);
    // Content height ends at the bottom of the last text, with no gap after it.
    EXPECT_EQ(tutorial.content_height, second.offset.y + second.image.height());
}

TEST_F(TutorialScreenTest, LanguageSwitchShowsTheOtherBuiltInText) {
    const auto root = use_resource_copy();
    for (const char* code : {"eng", "rus"})
        edit_language_file(root, code, [](Json& texts) { texts.erase("menu_tutorial"); });
    make_app({1600, 900});
    TutorialScreen& tutorial = *app->tutorial_screen;
    // With the key removed from both files, each language shows its built-in text.
    EXPECT_EQ(tutorial._resolve_tutorial_content().title, "Quick tutorial");
    // The English title image is copied before the switch replaces the layout.
    const Image english_title = tutorial.text_layout.front().image;
    app->set_language("rus");
    EXPECT_EQ(tutorial._resolve_tutorial_content().title, "Краткий туториал");
    // A different title width shows that the switch rebuilt the text images.
    EXPECT_NE(tutorial.text_layout.front().image.width(), english_title.width());
}

}  // namespace
}  // namespace kelvarium::testing
