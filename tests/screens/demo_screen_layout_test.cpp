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
        {30, 35}, {24, 28}, {22, 26}, {15, 18}, {14, 17}, {18, 21},  // 1600 x 900
        {19, 23}, {16, 19}, {10, 12}, {11, 13}, {13, 16}};           // 1024 x 640 (and 14)
    for (const auto& [size, height] : bold_line_heights)
        EXPECT_EQ(get_font(size, true).line_height(), height) << "bold " << size;
    // Label widths of the buttons at 14 and 12 points bold.
    const Font f14 = get_font(14, true);
    const Font f12 = get_font(12, true);
    EXPECT_EQ(f14.text_width("Add particles"), 104);
    EXPECT_EQ(f14.text_width("Grey out other particles"), 189);
    EXPECT_EQ(f14.text_width("Show the path"), 114);
    EXPECT_EQ(f14.text_width("Reset counters"), 118);
    EXPECT_EQ(f12.text_width("Add particles"), 89);
    EXPECT_EQ(f12.text_width("Grey out other particles"), 162);
    EXPECT_EQ(f12.text_width("Show the path"), 98);
    EXPECT_EQ(f12.text_width("Reset counters"), 101);
    EXPECT_EQ(f12.text_width("Menu"), 37);
}

TEST_F(DemoLayoutTest, LayoutAt1600x900) {
    const DemoScreen& s = open({1600, 900});
    EXPECT_DOUBLE_EQ(s.layout_scale, 1.0);
    // Margin 39 (counter line 35 + 4), gap 8; the panels need 403 px, so the box gives way.
    EXPECT_EQ(s.sim_rect, (IntRect{39, 39, 1522, 442}));
    EXPECT_EQ(s.slider_panel_rect, (IntRect{39, 489, 757, 403}));
    EXPECT_EQ(s.right_panel_rect, (IntRect{804, 489, 757, 403}));
    EXPECT_EQ(s.badge_section_height, 60);
    ASSERT_TRUE(s._badge_layout_cache);
    EXPECT_EQ(s._badge_layout_cache->columns, 2);
    EXPECT_DOUBLE_EQ(s._badge_layout_cache->width, 190.0);
    EXPECT_EQ(s._badge_layout_cache->height, 56);

    EXPECT_EQ(s._button_metrics->inner_padding, 18);
    EXPECT_EQ(s._button_metrics->gap, 9);
    EXPECT_EQ(s._button_metrics->height, 44);
    EXPECT_EQ(s._button_metrics->font_size, 14);
    EXPECT_EQ(s.button_area_top, 777);
    EXPECT_EQ(s.button_area_bottom, 874);
    // Both rows fit at their base widths and are centred.
    EXPECT_EQ(button_rects(s), (std::vector<IntRect>{{283, 777, 130, 44},
                                                     {422, 777, 130, 44},
                                                     {89, 830, 215, 44},
                                                     {313, 830, 140, 44},
                                                     {462, 830, 144, 44},
                                                     {615, 830, 130, 44}}));

    EXPECT_EQ(s._slider_card_metrics->min_height, 71);
    EXPECT_EQ(s._slider_card_metrics->max_height, 88);
    // Three columns of two rows filling the 168 px between badges and buttons.
    EXPECT_EQ(s.slider_param_keys, (std::vector<std::string>{"T_left", "T_right", "speed", "r",
                                                             "size_scale", "tagged_count"}));
    EXPECT_EQ(card_rects(s), (std::vector<IntRect>{{57, 603, 236, 81},
                                                   {299, 603, 236, 81},
                                                   {541, 603, 236, 81},
                                                   {57, 690, 236, 81},
                                                   {299, 690, 236, 81},
                                                   {541, 690, 236, 81}}));
}

TEST_F(DemoLayoutTest, LayoutAt1024x640) {
    const DemoScreen& s = open({1024, 640});
    EXPECT_DOUBLE_EQ(s.layout_scale, 0.64);
    // The panels need 338 px; under a box of half the budget they run past the window's bottom.
    EXPECT_EQ(s.sim_rect, (IntRect{25, 25, 974, 291}));
    EXPECT_EQ(s.slider_panel_rect, (IntRect{25, 324, 483, 338}));
    EXPECT_EQ(s.right_panel_rect, (IntRect{516, 324, 483, 338}));
    EXPECT_EQ(s.badge_section_height, 40);

    EXPECT_EQ(s._button_metrics->inner_padding, 11);
    EXPECT_EQ(s._button_metrics->gap, 5);
    EXPECT_EQ(s._button_metrics->height, 28);
    EXPECT_EQ(s._button_metrics->font_size, 12);
    EXPECT_EQ(s.button_area_top, 590);
    // The second row shrinks to its minimum widths, then once more by 446/449.
    EXPECT_EQ(button_rects(s), (std::vector<IntRect>{{170, 590, 105, 28},
                                                     {280, 590, 83, 28},
                                                     {37, 623, 168, 28},
                                                     {210, 623, 105, 28},
                                                     {320, 623, 108, 28},
                                                     {433, 623, 63, 28}}));

    EXPECT_EQ(s._slider_card_metrics->min_height, 55);
    EXPECT_EQ(s._slider_card_metrics->max_height, 78);
    // Three columns (at least 120 px each), cards at their 78 px maximum, the grid moved down
    // by 9 px of its 30 px of slack.
    EXPECT_EQ(card_rects(s), (std::vector<IntRect>{{36, 407, 151, 78},
                                                   {190, 407, 151, 78},
                                                   {345, 407, 151, 78},
                                                   {36, 488, 151, 78},
                                                   {190, 488, 151, 78},
                                                   {345, 488, 151, 78}}));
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
    EXPECT_EQ(s.sim_rect, (IntRect{25, 25, 974, 291}));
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
