// Figures of the lab tool, drawn with PLplot through its Cairo driver and saved as SVG and PNG.
// A figure is described as plain data (panels of curves) and drawn in one call; the drawing is
// the same for both formats, and the files are replaced in one step, so an interrupted program
// never leaves half a figure. PLplot keeps global state: draw from one thread only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvarium::lab {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Curve {
    enum class Style { points, line, dashed };
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> error;  // empty, or one per point: drawn as error bars
    Style style = Style::line;
    Rgb colour;
    std::string label;  // shown in the legend when not empty
};

struct Panel {
    std::string title;
    std::string x_label;
    std::string y_label;
    std::vector<Curve> curves;
    // When not empty, the x axis is categorical: value i is shown as x_categories[i].
    std::vector<std::string> x_categories;
    // Where the legend goes: the upper corner the data leave free.
    bool legend_right = false;
};

// Measured values with their error bars (`error` may be empty).
Curve points_curve(std::vector<double> x, std::vector<double> y, std::vector<double> error,
                   Rgb colour, std::string label);
Curve line_curve(std::vector<double> x, std::vector<double> y, Curve::Style style, Rgb colour,
                 std::string label);

inline constexpr Rgb DATA_COLOUR{31, 94, 180};
inline constexpr Rgb THEORY_COLOUR{214, 96, 18};
inline constexpr Rgb FIT_COLOUR{40, 140, 60};
inline constexpr Rgb MUTED_COLOUR{150, 165, 190};

// The Debian package that holds PLplot's Cairo devices, named to the user when they are missing.
inline constexpr const char* FIGURE_DEVICES_PACKAGE = "plplot-driver-cairo";

// Whether PLplot has the devices the figures are drawn with (svgcairo and pngcairo). Without them
// PLplot would offer its device menu on the terminal and wait for an answer; the lab checks first.
bool figure_devices_available();

// Writes `stem`.svg and `stem`.png, panels stacked from top to bottom. Throws std::runtime_error
// when the devices are missing (naming the package to install), or PLplot or the file system
// fails.
void save_figure(const std::filesystem::path& stem, const std::vector<Panel>& panels);

}  // namespace kelvarium::lab
