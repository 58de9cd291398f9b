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
    std::string name;
    std::optional<Json> value;
    std::string lang;
    TutorialContent expected;
};

const TutorialContent ENGLISH_BUILTIN{
    "Quick tutorial", {{"Main actions", {"- Press \"Demonstration\" to open the scene."}}}};
const TutorialContent RUSSIAN_BUILTIN{
    "Краткий туториал", {{"Главные действия", {"- Нажмите «Демонстрация», чтобы открыть сцену."}}}};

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

class TutorialContentTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(TutorialContentTest, ResolvesWithFallbacks) {
    const TutorialContent content = resolve_tutorial_content(GetParam().value, GetParam().lang);
    EXPECT_EQ(content.title, GetParam().expected.title);
    ASSERT_EQ(content.sections.size(), GetParam().expected.sections.size());
    for (std::size_t i = 0; i < content.sections.size(); ++i) {
        EXPECT_EQ(content.sections[i].heading, GetParam().expected.sections[i].heading);
        EXPECT_EQ(content.sections[i].items, GetParam().expected.sections[i].items);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TutorialContentTest, ::testing::ValuesIn(content_cases()),
                         [](const auto& info) { return info.param.name; });

// ---- The screen --------------------------------------------------------------

Json long_tutorial() {
    Json sections = Json::array();
    for (int s = 0; s < 4; ++s) {
        Json items = Json::array();
        for (int i = 0; i < 6; ++i)
            items.push_back(
                "- An item long enough to need a second line when it is set in the "
                "card of the tutorial screen, number " +
                std::to_string(i));
        sections.push_back({{"heading", "Section " + std::to_string(s)}, {"items", items}});
    }
    return {{"title", "Guide"}, {"sections", sections}};
}

class TutorialScreenTest : public AppTest {
  protected:
    // Starts the program with "menu_tutorial" of the English file set to
    // `tutorial` (removed when null) and shows the tutorial.
    TutorialScreen& start(const Json& tutorial, Size size = {1600, 900}) {
        const auto root = use_resource_copy();
        edit_language_file(root, "eng", [&](Json& texts) {
            if (tutorial.is_null())
                texts.erase("menu_tutorial");
            else
                texts["menu_tutorial"] = tutorial;
        });
        make_app(size);
        app->onboarding_menu_done = true;
        app->active_screen = app->tutorial_screen.get();
        return *app->tutorial_screen;
    }
};

TEST_F(TutorialScreenTest, LongTextFillsTheCardAt1600x900AndScrolls) {
    TutorialScreen& tutorial = start(long_tutorial());
    // The card takes all the height between the top margin (48) and the button: 900 - 48 - 48
    // - 60 - 24 = 720.
    EXPECT_EQ(tutorial.card_padding, 40);
    EXPECT_EQ(tutorial.card_rect, (IntRect{280, 48, 1040, 720}));
    EXPECT_EQ(tutorial.scroll_view_height, 720 - 2 * 40);
    EXPECT_GT(tutorial.content_height, tutorial.scroll_view_height);
    EXPECT_EQ(tutorial.scroll_max_offset, tutorial.content_height - tutorial.scroll_view_height);
    EXPECT_EQ(tutorial.back_button->rect, (IntRect{640, 792, 320, 60}));
    EXPECT_EQ(tutorial.back_button->font.pixel_size(), 25);
    // Every line fits the text width of 960.
    for (const auto& text : tutorial.text_layout)
        EXPECT_LE(text.image.width(), 960);
}

TEST_F(TutorialScreenTest, ShortTextShrinksTheCardAndTheWheelDoesNothing) {
    TutorialScreen& tutorial = start(Json());
    ASSERT_EQ(tutorial.text_layout.size(), 3u);  // title, heading, one item
    EXPECT_LT(tutorial.content_height + 2 * 40, 720);
    EXPECT_EQ(tutorial.card_rect.h, tutorial.content_height + 2 * 40);
    EXPECT_EQ(tutorial.scroll_max_offset, 0);
    EXPECT_EQ(tutorial.back_button->rect.y, 48 + tutorial.card_rect.h + 24);
    push_wheel(-1, 800, 200);
    frame();
    EXPECT_EQ(tutorial.scroll_offset, 0);
}

TEST_F(TutorialScreenTest, WheelScrollsByStepsWithinTheLimits) {
    TutorialScreen& tutorial = start(long_tutorial());
    const int limit = tutorial.scroll_max_offset;
    const int step = tutorial.scroll_step;
    EXPECT_EQ(step, 3 * tutorial.body_font.line_height());
    ASSERT_GT(limit, step);
    push_wheel(1, 800, 300);  // up at the top
    frame();
    EXPECT_EQ(tutorial.scroll_offset, 0);
    push_wheel(-1, 800, 300);
    frame();
    EXPECT_EQ(tutorial.scroll_offset, step);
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
    push_click(800, 820);  // the menu button
    frame();
    EXPECT_EQ(app->active_screen, app->menu_screen.get());
    app->active_screen = &tutorial;
    frame();
    EXPECT_EQ(tutorial.scroll_offset, tutorial.scroll_max_offset);
    const int before = tutorial.scroll_offset;
    app->handle_resize({1600, 1400});
    EXPECT_LT(tutorial.scroll_max_offset, before);
    EXPECT_EQ(tutorial.scroll_offset, tutorial.scroll_max_offset);
}

TEST_F(TutorialScreenTest, ScrolledTextIsClippedToTheCardInside) {
    TutorialScreen& tutorial = start(long_tutorial());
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
    for (int y = card.y + p; y < card.y + 200; ++y)
        for (int x = card.x + p; x < card.x + 400; ++x)
            dark += surface_pixel(app->screen, x, y).r < 100;
    EXPECT_GT(dark, 50);
}

TEST_F(TutorialScreenTest, AnyMouseButtonOnTheMenuButtonReturnsToTheMenu) {
    for (int button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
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
    push_click(639, 820);
    push_click(800, 791);
    frame();
    EXPECT_EQ(app->active_screen, &tutorial);
}

TEST_F(TutorialScreenTest, SmallWindowKeepsCardAndButtonInsideWithABackgroundOfItsOwnSize) {
    TutorialScreen& tutorial = start(long_tutorial());
    tutorial.on_window_resize({800, 600});
    EXPECT_EQ(tutorial.background.size(), (Size{800, 600}));
    const IntRect window{0, 0, 800, 600};
    EXPECT_EQ(tutorial.card_rect.intersected(window), tutorial.card_rect);
    EXPECT_EQ(tutorial.back_button->rect.intersected(window), tutorial.back_button->rect);
    EXPECT_GT(tutorial.back_button->rect.y, tutorial.card_rect.bottom());
    EXPECT_GT(tutorial.scroll_max_offset, 0);
}

// A text taller than its card shows a scroll bar beside it, whose thumb moves with the text.
TEST_F(TutorialScreenTest, ScrollingTextShowsAScrollBar) {
    TutorialScreen& tutorial = start(long_tutorial());
    ASSERT_GT(tutorial.scroll_max_offset, 0);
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
    app->request_redraw();
    EXPECT_GT(thumb_top(), at_top);
}

// ---- Wrapping -----------------------------------------------------------------

class TutorialWrapTest : public TutorialScreenTest {
  protected:
    void SetUp() override {
        TutorialScreenTest::SetUp();
        tutorial = &start(Json());
    }
    TutorialScreen* tutorial = nullptr;
};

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

TEST_F(TutorialWrapTest, AWordWiderThanTheWidthStandsAlone) {
    const std::string word(60, 'W');
    EXPECT_EQ(tutorial->_wrap_text_lines("a " + word + " b", 120),
              (std::vector<std::string>{"a", word, "b"}));
}

TEST_F(TutorialWrapTest, EmptyLineBetweenParagraphsIsKept) {
    EXPECT_EQ(tutorial->_wrap_text_lines("first\n   \nsecond", 854),
              (std::vector<std::string>{"first", "", "second"}));
    EXPECT_EQ(tutorial->_wrap_text_lines("", 854), (std::vector<std::string>{""}));
}

TEST_F(TutorialScreenTest, EmptyLineAddsHalfABodyLine) {
    TutorialScreen& tutorial =
        start({{"title", "T"}, {"sections", {{{"heading", "H"}, {"items", {"first\n\nsecond"}}}}}});
    ASSERT_EQ(tutorial.text_layout.size(), 4u);
    const auto& first = tutorial.text_layout[2];
    const auto& second = tutorial.text_layout[3];
    const int line_gap = 8;
    EXPECT_EQ(second.offset.y, first.offset.y + first.image.height() + line_gap +
                                   tutorial.body_font.line_height() / 2);
    EXPECT_EQ(tutorial.content_height, second.offset.y + second.image.height());
}

TEST_F(TutorialScreenTest, LanguageSwitchShowsTheOtherBuiltInText) {
    const auto root = use_resource_copy();
    for (const char* code : {"eng", "rus"})
        edit_language_file(root, code, [](Json& texts) { texts.erase("menu_tutorial"); });
    make_app({1600, 900});
    TutorialScreen& tutorial = *app->tutorial_screen;
    EXPECT_EQ(tutorial._resolve_tutorial_content().title, "Quick tutorial");
    const Image english_title = tutorial.text_layout.front().image;
    app->set_language("rus");
    EXPECT_EQ(tutorial._resolve_tutorial_content().title, "Краткий туториал");
    EXPECT_NE(tutorial.text_layout.front().image.width(), english_title.width());
}

}  // namespace
}  // namespace kelvarium::testing
