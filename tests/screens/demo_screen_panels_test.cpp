// The demo screen's frame: the number formats of the heat line and the axis, the hit counters,
// the concentration badges, the graph-border toggle and the graph with its placeholder.
#include <gtest/gtest.h>

#include "ui/slider.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "screens/demo_screen_fixture.h"
#include "screens/demo_screen_text.h"

namespace kelvarium::testing {
namespace {

// PrintTo makes gtest print the value of a failing case instead of its raw bytes.
struct FormatCase {
    double value;
    const char* text;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.value; }
};

class FluxNumberFormat : public ::testing::TestWithParam<FormatCase> {};

// The cases show two decimals with a space between thousands. Rounding can carry into a new group:
// 999.996 gives "1 000.00". Values too small to show, infinity and NaN all give "0.00", with no
// minus sign.
TEST_P(FluxNumberFormat, ShowsTheValue) {
    EXPECT_EQ(DemoScreen::_format_flux_number(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FluxNumberFormat,
    ::testing::Values(FormatCase{12345.6, "12 345.60"}, FormatCase{-1234567.8, "-1 234 567.80"},
                      FormatCase{150.0, "150.00"}, FormatCase{12.5, "12.50"},
                      FormatCase{3.14159, "3.14"}, FormatCase{999.996, "1 000.00"},
                      FormatCase{0.00004, "0.00"}, FormatCase{-0.00004, "0.00"},
                      FormatCase{0.125, "0.12"}, FormatCase{4.0, "4.00"},
                      FormatCase{std::numeric_limits<double>::infinity(), "0.00"},
                      FormatCase{std::nan(""), "0.00"}));

struct TemplateCase {
    const char* pattern;
    const char* text;
    friend void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.pattern; }
};

class HeatTemplate : public ::testing::TestWithParam<TemplateCase> {};

// The cases show these forms: {name_display} gives the spaced two-decimal style, {name:spec}
// applies a format spec, {name} alone gives "2.0", and {{ }} give literal braces. An unknown name,
// an unclosed brace, an unknown spec, a spec on _display, or an empty {} leaves the text exactly
// as written.
TEST_P(HeatTemplate, FillsOrShowsThePatternAsItIs) {
    const std::map<std::string, double> values{
        {"cumulative", 12345.678}, {"step", -0.5}, {"flux", 2.0}, {"flux_raw", 1500.0}};
    EXPECT_EQ(DemoScreen::_fill_heat_template(GetParam().pattern, values), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeatTemplate,
    ::testing::Values(TemplateCase{"Q: {cumulative_display} units", "Q: 12 345.68 units"},
                      TemplateCase{"Q: {cumulative:.2f}", "Q: 12345.68"},
                      TemplateCase{"{flux_raw:,.1f} / {step:+.3f}", "1,500.0 / -0.500"},
                      TemplateCase{"[{flux_display:>6}]", "[  2.00]"},
                      TemplateCase{"{flux}", "2.0"},
                      TemplateCase{"{{literal}} {flux:.0f}", "{literal} 2"},
                      TemplateCase{"Q: {heat} units", "Q: {heat} units"},
                      TemplateCase{"Q: {cumulative", "Q: {cumulative"},
                      TemplateCase{"Q: cumulative}", "Q: cumulative}"},
                      TemplateCase{"Q: {cumulative:.2q}", "Q: {cumulative:.2q}"},
                      TemplateCase{"Q: {cumulative_display:+}", "Q: {cumulative_display:+}"},
                      TemplateCase{"Q: {}", "Q: {}"}));

// Russian writes every number with a decimal comma: the heat line and the cards' values.
TEST(DecimalMark, RussianNumbersUseAComma) {
    // The free functions take the decimal mark as an argument: -0.8344 gives "-0,83" and 2.25 with
    // ".1f" gives "2,2". With 0 decimals no mark appears, as in "275 K".
    EXPECT_EQ(fill_heat_template("Q: {cumulative_display}", {{"cumulative", -0.8344}}, ','),
              "Q: -0,83");
    EXPECT_EQ(fill_heat_template("{flux:.1f}", {{"flux", 2.25}}, ','), "2,2");
    EXPECT_EQ(format_slider_value(1.3, 2, "×", ','), "1,30 ×");
    EXPECT_EQ(format_slider_value(275.0, 0, "K", ','), "275 K");
}

// Each channel moves toward 255 by the factor and the fraction is cut off: red 220 + 35 × 0.78 =
// 247.3 gives 247, and blue 40 + 215 × 0.78 = 207.7 gives 207. A factor above 1 is clamped to give
// white; a factor below 0 leaves the colour unchanged.
TEST(DemoScreenColours, BlendWithWhiteClampsItsFactor) {
    EXPECT_EQ(DemoScreen::_blend_with_white({220, 70, 40}, 0.78), (Color{247, 214, 207}));
    EXPECT_EQ(DemoScreen::_blend_with_white({0, 0, 0}, 2.0), (Color{255, 255, 255}));
    EXPECT_EQ(DemoScreen::_blend_with_white({10, 20, 30}, -1.0), (Color{10, 20, 30}));
}

// The strip above the box's left third has no red before any particle is tagged. After tagging,
// red appears there and blue appears above the right third.
TEST_F(DemoScreenTest, HitCountersAppearWithTheFirstTaggedParticle) {
    DemoScreen& s = open();
    const IntRect above_box{s.sim_rect.x, 0, s.sim_rect.w / 3, s.sim_rect.y};
    ASSERT_TRUE(frame());
    EXPECT_FALSE(has_color(above_box, {220, 70, 40}));
    s.add_marked_particles();
    ASSERT_TRUE(frame());
    EXPECT_TRUE(has_color(above_box, {220, 70, 40}));
    const IntRect above_right{s.sim_rect.right() - s.sim_rect.w / 3, 0, s.sim_rect.w / 3,
                              s.sim_rect.y};
    EXPECT_TRUE(has_color(above_right, {60, 130, 255}));
}

TEST_F(DemoScreenTest, BadgesTakeTheWallColours) {
    DemoScreen& s = open();
    // T_left is driven to its maximum, and one more frame draws the badges with it.
    drag_to_max(*s.slider_T_left);
    ASSERT_TRUE(frame());
    const BadgeLayout& layout = *s._badge_layout_cache;
    const IntRect& panel = s.slider_panel_rect;
    // Two badges right-aligned in the panel's top-right corner; the left one's outline is red.
    const int left_x = int(panel.right() - layout.padding - (2 * layout.width + layout.gap));
    const IntRect left_badge_band{left_x, panel.y, int(layout.width), 100};
    EXPECT_TRUE(has_color(left_badge_band, {255, 0, 0}));
    EXPECT_TRUE(has_color(left_badge_band, DemoScreen::_blend_with_white({255, 0, 0}, 0.78)));
}

// The sample point is 8 px inside the toggle's right edge, on its body. Its colour must change in
// the same frame that handles the click.
TEST_F(DemoScreenTest, GraphToggleSwitchesItsLookInTheSameFrame) {
    DemoScreen& s = open();
    ASSERT_TRUE(frame());
    ASSERT_TRUE(s._flux_border_toggle_rect);
    const IntRect toggle = *s._flux_border_toggle_rect;
    // A point of the body right of the text.
    const Point body{toggle.right() - 8, toggle.center_y()};
    EXPECT_EQ(at(body.x, body.y), (Color{244, 245, 249}));

    push_click(toggle.center_x(), toggle.center_y());
    ASSERT_TRUE(frame());
    EXPECT_TRUE(s._flux_border_enabled);
    EXPECT_EQ(at(body.x, body.y), (Color{72, 104, 255}));
    // The ring of the indicator is red while on.
    EXPECT_TRUE(has_color({toggle.x, toggle.y, toggle.h * 2, toggle.h}, {255, 80, 80}));
}

// 31 frames give the graph enough samples to be drawn in primary_color. After reset_measurements,
// one frame leaves a single sample, and the placeholder grey replaces the line.
TEST_F(DemoScreenTest, GraphReplacesThePlaceholderOnceTwoSamplesExist) {
    DemoScreen& s = open();
    ASSERT_TRUE(frame());
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(frame());
    ASSERT_TRUE(s._last_flux_graph_rect);
    const IntRect box = *s._last_flux_graph_rect;
    EXPECT_TRUE(has_color(box, DemoScreen::primary_color));

    // After Reset one frame holds a single sample: the placeholder is back, the graph is gone.
    s.reset_measurements();
    ASSERT_TRUE(frame());
    ASSERT_EQ(view().midplane_flux_samples.size(), 1u);
    EXPECT_FALSE(has_color(box, DemoScreen::primary_color));
    EXPECT_TRUE(has_color(box, {120, 128, 146}));
}

TEST_F(DemoScreenTest, ANarrowFluxPanelPutsTheToggleBelowTheTitle) {
    // A title that leaves the toggle no room beside it.
    english_edit = [](Json& texts) {
        texts["panel_title_charts"] = "Heat carried across the midplane of the box";
    };
    DemoScreen& s = open({1024, 640});
    ASSERT_TRUE(frame());
    ASSERT_TRUE(s._flux_border_toggle_rect);
    const IntRect& panel = s.right_panel_rect;
    // p is twice the grid unit, and the unit is never below 4 px. The toggle must sit at or below
    // the title's bottom, and the graph below the toggle.
    const int p = 2 * std::max(4, scaled_px(8, s.layout_scale));
    const int title_bottom = panel.y + p + s.panel_title_font->line_height();
    EXPECT_GE(s._flux_border_toggle_rect->y, title_bottom);
    ASSERT_TRUE(s._last_flux_graph_rect);
    EXPECT_GT(s._last_flux_graph_rect->y, s._flux_border_toggle_rect->bottom());
}

// The value labels stand in the gutter on their grid lines, which the graph spaces so that the
// labels never touch.
TEST_F(DemoScreenTest, AxisLabelsKeepClearOfEachOtherBelowTheTitle) {
    // Each size runs 120 frames so the graph has labels. A layout report is attached for one
    // forced redraw and then detached before the screen is drawn again.
    for (const Size size : {Size{1024, 640}, Size{1366, 768}, Size{1920, 1080}}) {
        DemoScreen& s = open(size);
        for (int i = 0; i < 120; ++i)
            ASSERT_TRUE(frame());
        LayoutReport report;
        s.layout_report = &report;
        app->request_redraw();
        ASSERT_TRUE(frame());
        s.layout_report = nullptr;
        std::vector<IntRect> labels;
        for (const LayoutItem& item : report.items()) {
            if (item.kind == LayoutItem::Kind::Text &&
                item.name.find("axis label") != std::string::npos)
                labels.push_back(item.rect);
        }
        // Labels are taken from text items whose name contains "axis label". Because they are
        // drawn from the bottom up, each label must sit at least 4 px above the one before it.
        ASSERT_GE(labels.size(), 3u) << size.width << "x" << size.height;
        for (std::size_t i = 1; i < labels.size(); ++i) {
            // Drawn from the bottom up.
            EXPECT_GE(labels[i - 1].y - labels[i].bottom(), 4)
                << size.width << "x" << size.height << ", label " << i;
        }
    }
}

}  // namespace
}  // namespace kelvarium::testing
