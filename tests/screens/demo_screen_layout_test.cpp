// The demo screen's geometry at the two reference window sizes. The expected numbers follow from
// the layout rules and from the line heights of the installed bold sans-serif font, which the
// first test pins down: if the font changes, that test says so before the numbers do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/demo_screen_fixture.h"
#include "ui/ui_base.h"

namespace kelvarium::testing {
namespace {

std::vector<IntRect> button_rects(const DemoScreen& s) {
    std::vector<IntRect> rects;
    for (const auto& b : s.buttons)
        rects.push_back(b->rect);
    return rects;
}

std::vector<IntRect> card_rects(const DemoScreen& s) {
    std::vector<IntRect> rects;
    for (const auto& c : s.sliders)
        rects.push_back(c->card_rect);
    return rects;
}

// Button widths follow their labels, so the layout tests fix the labels they were worked out
// for; the shipped wording may change without moving these numbers.
class DemoLayoutTest : public DemoScreenTest {
  protected:
    void SetUp() override {
        DemoScreenTest::SetUp();
        english_edit = [](Json& texts) {
            texts["btn_add_particles"] = "Add particles";
            texts["btn_dim_enable"] = "Grey out other particles";
            texts["btn_trail_enable"] = "Show the path";
            texts["btn_reset_counters"] = "Reset counters";
        };
    }
};

TEST_F(DemoScreenTest, FontInputsOfTheLayoutNumbers) {
    open();
    // Line heights of the bold font at the sizes the two layouts use.
    const std::vector<std::pair<int, int>> bold_line_heights = {
        {30, 36}, {24, 29}, {22, 26}, {15, 18}, {14, 17}, {18, 22},  // 1600 x 900
        {19, 23}, {16, 19}, {10, 12}, {11, 13}, {13, 16}};           // 1024 x 640 (and 14)
    for (const auto& [size, height] : bold_line_heights)
        EXPECT_EQ(get_font(size, true).line_height(), height) << "bold " << size;
    // Label widths of the buttons at 14 and 12 points bold.
    const Font f14 = get_font(14, true);
    const Font f12 = get_font(12, true);
    EXPECT_EQ(f14.text_width("Add particles"), 83);
    EXPECT_EQ(f14.text_width("Grey out other particles"), 148);
    EXPECT_EQ(f14.text_width("Show the path"), 89);
    EXPECT_EQ(f14.text_width("Reset counters"), 95);
    EXPECT_EQ(f12.text_width("Add particles"), 71);
    EXPECT_EQ(f12.text_width("Grey out other particles"), 127);
    EXPECT_EQ(f12.text_width("Show the path"), 77);
    EXPECT_EQ(f12.text_width("Reset counters"), 81);
    EXPECT_EQ(f12.text_width("Menu"), 30);
}

TEST_F(DemoLayoutTest, LayoutAt1600x900) {
    const DemoScreen& s = open({1600, 900});
    EXPECT_DOUBLE_EQ(s.layout_scale, 1.0);
    // Margin 40 (counter line 36 + 4), gap 8; the panels need 406 px, so the box gives way:
    // it takes what is left of the 812 px budget.
    EXPECT_EQ(s.sim_rect, (IntRect{40, 40, 1520, 406}));
    EXPECT_EQ(s.slider_panel_rect, (IntRect{40, 454, 756, 406}));
    EXPECT_EQ(s.right_panel_rect, (IntRect{804, 454, 756, 406}));
    EXPECT_EQ(s.badge_section_height, 60);
    ASSERT_TRUE(s._badge_layout_cache);
    EXPECT_EQ(s._badge_layout_cache->columns, 2);
    EXPECT_DOUBLE_EQ(s._badge_layout_cache->width, 190.0);
    EXPECT_EQ(s._badge_layout_cache->height, 56);

    EXPECT_EQ(s._button_metrics->inner_padding, 18);
    EXPECT_EQ(s._button_metrics->gap, 9);
    EXPECT_EQ(s._button_metrics->height, 44);
    EXPECT_EQ(s._button_metrics->font_size, 14);
    EXPECT_EQ(s.button_area_top, 745);
    EXPECT_EQ(s.button_area_bottom, 842);
    // Both rows fit at their base widths (label + 26, at least 130) and are centred.
    EXPECT_EQ(button_rects(s), (std::vector<IntRect>{{283, 745, 130, 44},
                                                     {422, 745, 130, 44},
                                                     {122, 798, 174, 44},
                                                     {305, 798, 130, 44},
                                                     {444, 798, 130, 44},
                                                     {583, 798, 130, 44}}));

    EXPECT_EQ(s._slider_card_metrics->min_height, 72);
    EXPECT_EQ(s._slider_card_metrics->max_height, 88);
    // Three columns of two rows filling the 170 px between badges and buttons.
    EXPECT_EQ(s.slider_param_keys, (std::vector<std::string>{"T_left", "T_right", "speed", "r",
                                                             "size_scale", "tagged_count"}));
    EXPECT_EQ(card_rects(s), (std::vector<IntRect>{{58, 569, 236, 82},
                                                   {300, 569, 236, 82},
                                                   {542, 569, 236, 82},
                                                   {58, 657, 236, 82},
                                                   {300, 657, 236, 82},
                                                   {542, 657, 236, 82}}));
}

TEST_F(DemoLayoutTest, LayoutAt1024x640) {
    const DemoScreen& s = open({1024, 640});
    EXPECT_DOUBLE_EQ(s.layout_scale, 0.64);
    // The panels need 338 px; under a box of half the budget they would run past the window's
    // bottom, so the box gives way to the 244 px left and the panels end 25 px above the edge.
    EXPECT_EQ(s.sim_rect, (IntRect{25, 25, 974, 244}));
    EXPECT_EQ(s.slider_panel_rect, (IntRect{25, 277, 483, 338}));
    EXPECT_EQ(s.right_panel_rect, (IntRect{516, 277, 483, 338}));
    EXPECT_LE(s.slider_panel_rect.bottom(), 640);
    EXPECT_EQ(s.badge_section_height, 40);

    EXPECT_EQ(s._button_metrics->inner_padding, 11);
    EXPECT_EQ(s._button_metrics->gap, 5);
    EXPECT_EQ(s._button_metrics->height, 28);
    EXPECT_EQ(s._button_metrics->font_size, 12);
    EXPECT_EQ(s.button_area_top, 543);
    // Both rows fit at their base widths (label + 16, at least 83): the second row needs 416 of
    // its 446 px and is centred.
    EXPECT_EQ(button_rects(s), (std::vector<IntRect>{{179, 543, 87, 28},
                                                     {271, 543, 83, 28},
                                                     {51, 576, 143, 28},
                                                     {199, 576, 93, 28},
                                                     {297, 576, 97, 28},
                                                     {399, 576, 83, 28}}));

    EXPECT_EQ(s._slider_card_metrics->min_height, 55);
    EXPECT_EQ(s._slider_card_metrics->max_height, 78);
    // Three columns (at least 120 px each), cards at their 78 px maximum, the grid moved down
    // by 9 px of its 30 px of slack.
    EXPECT_EQ(card_rects(s), (std::vector<IntRect>{{36, 360, 151, 78},
                                                   {190, 360, 151, 78},
                                                   {345, 360, 151, 78},
                                                   {36, 441, 151, 78},
                                                   {190, 441, 151, 78},
                                                   {345, 441, 151, 78}}));
}

// Labels too long for the lower row at 1024 x 640: the row gives up width until it fits between
// the panel's paddings, left to right without overlaps, and the buttons set the labels smaller
// or on two lines themselves.
TEST_F(DemoLayoutTest, AnOverlongRowShrinksIntoThePanel) {
    english_edit = [](Json& texts) {
        texts["btn_dim_enable"] = "Grey out all the other particles in the box";
        texts["btn_trail_enable"] = "Show the path of the tagged particle";
        texts["btn_reset_counters"] = "Reset both of the wall hit counters";
    };
    const DemoScreen& s = open({1024, 640});
    const int p = s._button_metrics->inner_padding;
    const int gap = s._button_metrics->gap;
    const IntRect& panel = s.slider_panel_rect;
    ASSERT_EQ(s.buttons.size(), 6u);
    const int label = get_font(s._button_metrics->font_size, true).text_width(s.texts.dim_enable);
    EXPECT_LT(s.dim_button->rect.w, label);
    int left = panel.left() + p;
    for (std::size_t i = 2; i < s.buttons.size(); ++i) {
        const IntRect& r = s.buttons[i]->rect;
        EXPECT_GE(r.left(), left) << i;
        EXPECT_GT(r.w, 0) << i;
        left = r.right() + gap;
    }
    EXPECT_LE(s.buttons.back()->rect.right(), panel.right() - p);
}

TEST_F(DemoScreenTest, ScaleStopsAtItsUpperBound) {
    const DemoScreen& s = open({1920, 1080});
    EXPECT_DOUBLE_EQ(s.layout_scale, 1.2);
}

TEST_F(DemoScreenTest, AResizeRebuildsEverythingAndKeepsTheViewAndValues) {
    DemoScreen& s = open({1600, 900});
    const Demo* before = s.demo.get();
    s.slider_particle_count->set_value(300);
    ASSERT_TRUE(frame());
    app->handle_resize({1024, 640});
    EXPECT_EQ(s.demo.get(), before);
    EXPECT_EQ(s.sim_rect, (IntRect{25, 25, 974, 244}));
    EXPECT_EQ(view().main, s.sim_rect);
    EXPECT_DOUBLE_EQ(s.slider_particle_count->getValue(), 300.0);
    EXPECT_EQ(view().simulation._n_particles(), 300);
}

TEST_F(DemoScreenTest, ANarrowPanelStacksTheBadges) {
    DemoScreen& s = open({1024, 640});
    const BadgeLayout narrow = s._compute_badge_layout({0, 0, 150, 100});
    EXPECT_EQ(narrow.columns, 1);
    EXPECT_EQ(narrow.rows, 2);
    EXPECT_EQ(narrow.total_height, 2 * narrow.height + narrow.gap);
    EXPECT_GT(s._estimate_badge_section_height({0, 0, 150, 100}),
              s._estimate_badge_section_height({0, 0, 483, 100}));
}

}  // namespace
}  // namespace kelvarium::testing
