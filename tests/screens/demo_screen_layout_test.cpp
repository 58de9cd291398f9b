// The demo screen's geometry at the window sizes schools have: one scale, one spacing grid,
// buttons that hold their labels, and a 4K layout that is the reference one scaled up.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "screens/demo_screen_fixture.h"
#include "ui/ui_base.h"

namespace kelvarium::testing {
namespace {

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

struct LayoutCase {
    Size window;
    double scale;
};

class DemoLayoutSizes : public DemoScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

// At every size the screen follows one scale without upper bound, its cards keep at least one
// grid unit (8 reference pixels) between them, every button holds its label on one line at
// body size or more, the panels fit the window, and the box keeps a strip above it for the
// counters.
TEST_P(DemoLayoutSizes, OneScaleOneGridAndButtonsThatHoldTheirLabels) {
    const DemoScreen& s = open(GetParam().window);
    EXPECT_NEAR(s.layout_scale, GetParam().scale, 1e-9);
    const int unit = std::max(4, scaled_px(8, s.layout_scale));
    const int body = body_px(s.layout_scale);
    EXPECT_LE(s.slider_panel_rect.bottom(), GetParam().window.height);
    EXPECT_LE(s.right_panel_rect.right(), GetParam().window.width);
    EXPECT_GE(s.sim_rect.top(), s.counter_font->line_height());

    for (std::size_t i = 0; i < s.sliders.size(); ++i) {
        const IntRect& a = s.sliders[i]->card_rect;
        EXPECT_TRUE(a.intersected(s.slider_panel_rect) == a) << i;
        for (std::size_t j = i + 1; j < s.sliders.size(); ++j) {
            const IntRect& b = s.sliders[j]->card_rect;
            const int apart = std::max(b.left() - a.right(), b.top() - a.bottom());
            EXPECT_GE(apart, unit) << i << " " << j;
        }
        EXPECT_LE(s.sliders[i]->card_rect.bottom() + unit, s.button_area_top) << i;
    }
    for (const auto& button : s.buttons) {
        const IntRect& label = button->msg_image_rect;
        EXPECT_GE(button->label_px, body) << button->label_text;
        EXPECT_LE(label.h, button->rect.h) << button->label_text;
        EXPECT_GE(label.left(), button->rect.left()) << button->label_text;
        EXPECT_LE(label.right(), button->rect.right()) << button->label_text;
        EXPECT_TRUE(button->rect.intersected(s.slider_panel_rect) == button->rect)
            << button->label_text;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DemoLayoutSizes,
                         ::testing::Values(LayoutCase{{1024, 640}, 0.64},
                                           LayoutCase{{1366, 768}, 768.0 / 900},
                                           LayoutCase{{1600, 900}, 1.0},
                                           LayoutCase{{3840, 2160}, 2.4}),
                         [](const auto& info) {
                             return std::to_string(info.param.window.width) + "x" +
                                    std::to_string(info.param.window.height);
                         });

// At 4K the screen is the reference layout at 2.4 times the size: no cap leaves an empty gap.
TEST_F(DemoScreenTest, A4KWindowIsTheReferenceLayoutScaledUp) {
    DemoScreen& s = open({1600, 900});
    const IntRect panel = s.slider_panel_rect;
    const IntRect first_card = s.sliders.front()->card_rect;
    app->handle_resize({3840, 2160});
    EXPECT_NEAR(s.slider_panel_rect.h, 2.4 * panel.h, 0.06 * 2.4 * panel.h);
    EXPECT_NEAR(s.sliders.front()->card_rect.w, 2.4 * first_card.w, 0.06 * 2.4 * first_card.w);
    EXPECT_NEAR(s.sliders.front()->card_rect.h, 2.4 * first_card.h, 0.08 * 2.4 * first_card.h);
}

// Labels too long for one row at 1024 x 640: the row splits rather than squeeze a label out of
// its button, and every label keeps body size.
TEST_F(DemoLayoutTest, AnOverlongRowReflowsInsteadOfSpilling) {
    english_edit = [](Json& texts) {
        texts["btn_dim_enable"] = "Grey out all the other particles in the box";
        texts["btn_trail_enable"] = "Show the path of the tagged particle";
        texts["btn_reset_counters"] = "Reset both of the wall hit counters";
    };
    const DemoScreen& s = open({1024, 640});
    const IntRect& panel = s.slider_panel_rect;
    ASSERT_EQ(s.buttons.size(), 9u);
    std::set<int> rows;
    for (const auto& button : s.buttons) {
        rows.insert(button->rect.y);
        EXPECT_GE(button->label_px, body_px(s.layout_scale)) << button->label_text;
        EXPECT_LE(button->msg_image_rect.right(), button->rect.right()) << button->label_text;
        EXPECT_GE(button->msg_image_rect.left(), button->rect.left()) << button->label_text;
        EXPECT_GE(button->rect.left(), panel.left());
        EXPECT_LE(button->rect.right(), panel.right());
    }
    EXPECT_GT(rows.size(), 2u);
    for (std::size_t i = 0; i + 1 < s.buttons.size(); ++i) {
        for (std::size_t j = i + 1; j < s.buttons.size(); ++j)
            EXPECT_TRUE(s.buttons[i]->rect.intersected(s.buttons[j]->rect).empty()) << i << j;
    }
}

TEST_F(DemoScreenTest, AResizeRebuildsEverythingAndKeepsTheViewAndValues) {
    DemoScreen& s = open({1600, 900});
    const Demo* before = s.demo.get();
    s.slider_particle_count->set_value(300);
    ASSERT_TRUE(frame());
    app->handle_resize({1024, 640});
    EXPECT_EQ(s.demo.get(), before);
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
