#include "lab/figures.h"

#ifndef _WIN32
#include <dlfcn.h>
#include <plplot.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/files.h"

namespace kelvarium::lab {

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
constexpr int WIDTH_PX = 960;
constexpr int PANEL_HEIGHT_PX = 420;

// A filled circle from the font, the same in the plot and in its legend.
constexpr const char* POINT_SYMBOL = "●";

// Colour-map slots: 0 background, 1 axes and text, then one per curve.
constexpr int FIRST_CURVE_COLOUR = 2;

struct Range {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    void include(double v) {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    // Widened by a margin on each side; a single value or no value gets a span of its own, and so
    // does a span within rounding of nothing (one bin's density with an error of 1e-14, say), on
    // which the plotting library would draw ticks without end.
    Range padded(double fraction) const {
        if (!(low <= high))
            return {0.0, 1.0};
        double span = high - low;
        const double size = std::max(std::abs(low), std::abs(high));
        if (span <= 1e-9 * size || span <= 0.0)
            span = size != 0.0 ? size * 0.2 : 1.0;
        return {low - fraction * span, high + fraction * span};
    }
};

void draw_panel(const Panel& panel) {
    Range xs, ys;
    for (const Curve& c : panel.curves) {
        for (std::size_t i = 0; i < c.x.size() && i < c.y.size(); ++i) {
            xs.include(c.x[i]);
            const double e = i < c.error.size() && std::isfinite(c.error[i]) ? c.error[i] : 0.0;
            ys.include(c.y[i] - e);
            ys.include(c.y[i] + e);
        }
    }
    const bool categorical = !panel.x_categories.empty();
    const Range x =
        categorical ? Range{-0.5, double(panel.x_categories.size()) - 0.5} : xs.padded(0.04);
    const Range y = ys.padded(0.08);

    pladv(0);
    plvpor(0.1, 0.96, 0.17, 0.89);
    plwind(x.low, x.high, y.low, y.high);
    plcol0(1);
    plwidth(1.0);
    pllsty(1);
    plbox(categorical ? "bc" : "bcnst", 0.0, 0, "bcnstv", 0.0, 0);
    if (categorical) {
        for (std::size_t i = 0; i < panel.x_categories.size(); ++i)
            plmtex("b", 1.6, (double(i) - x.low) / (x.high - x.low), 0.5,
                   panel.x_categories[i].c_str());
    }
    pllab(panel.x_label.c_str(), panel.y_label.c_str(), panel.title.c_str());

    std::vector<PLINT> opts, text_colours, line_colours, line_styles, symbol_colours,
        symbol_numbers;
    std::vector<PLFLT> line_widths, symbol_scales;
    std::vector<const char*> texts, symbols;
    int colour = FIRST_CURVE_COLOUR;
    for (const Curve& c : panel.curves) {
        plscol0(colour, c.colour.r, c.colour.g, c.colour.b);
        plcol0(colour);
        const int n = static_cast<int>(std::min(c.x.size(), c.y.size()));
        std::vector<PLFLT> cx(c.x.begin(), c.x.begin() + n), cy(c.y.begin(), c.y.begin() + n);
        if (c.style == Curve::Style::points) {
            if (c.error.size() >= std::size_t(n)) {
                std::vector<PLFLT> lo(n), hi(n);
                for (int i = 0; i < n; ++i) {
                    const double e = std::isfinite(c.error[i]) ? c.error[i] : 0.0;
                    lo[i] = cy[i] - e;
                    hi[i] = cy[i] + e;
                }
                plwidth(1.5);
                plerry(n, cx.data(), lo.data(), hi.data());
            }
            plschr(0.0, 0.9);
            plstring(n, cx.data(), cy.data(), POINT_SYMBOL);
            plschr(0.0, 1.1);
        } else if (n > 0) {
            pllsty(c.style == Curve::Style::dashed ? 2 : 1);
            plwidth(2.0);
            plline(n, cx.data(), cy.data());
            pllsty(1);
        }
        if (!c.label.empty()) {
            const bool points = c.style == Curve::Style::points;
            opts.push_back(points ? PL_LEGEND_SYMBOL : PL_LEGEND_LINE);
            text_colours.push_back(1);
            texts.push_back(c.label.c_str());
            line_colours.push_back(colour);
            line_styles.push_back(c.style == Curve::Style::dashed ? 2 : 1);
            line_widths.push_back(2.0);
            symbol_colours.push_back(colour);
            symbol_scales.push_back(0.9);
            symbol_numbers.push_back(1);
            symbols.push_back(POINT_SYMBOL);
        }
        ++colour;
    }
    if (!texts.empty()) {
        PLFLT legend_width = 0.0, legend_height = 0.0;
        plwidth(1.0);
        pllegend(&legend_width, &legend_height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
                 PL_POSITION_TOP | (panel.legend_right ? PL_POSITION_RIGHT : PL_POSITION_LEFT) |
                     PL_POSITION_INSIDE,
                 0.02, 0.03, 0.06, 0, 1, 1, 0, 0, static_cast<PLINT>(texts.size()), opts.data(),
                 1.0, 0.8, 1.8, 0.0, text_colours.data(), texts.data(), nullptr, nullptr, nullptr,
                 nullptr, line_colours.data(), line_styles.data(), line_widths.data(),
                 symbol_colours.data(), symbol_scales.data(), symbol_numbers.data(),
                 symbols.data());
    }
}

// The folder PLplot loads its drivers from: the one named by PLPLOT_DRV_DIR, else the one it was
// built with, plplot<version>/drivers beside the library itself.
fs::path driver_folder() {
    if (const char* named = std::getenv("PLPLOT_DRV_DIR"); named && *named)
        return named;
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&c_plgver), &library) == 0 || !library.dli_fname)
        return {};
    char version[80] = "";
    plgver(version);
    return fs::path(library.dli_fname).parent_path() / (std::string("plplot") + version) /
           "drivers";
}

bool any_driver_in(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".driver_info")
            return true;
    return false;
}

bool devices_present() {
    // With no driver at all PLplot ends the program when asked for its devices.
    if (!any_driver_in(driver_folder()))
        return false;
    constexpr int MOST = 256;
    std::vector<const char*> menu(MOST, nullptr), names(MOST, nullptr);
    int count = MOST;
    const char** menu_list = menu.data();
    const char** name_list = names.data();
    plgDevs(&menu_list, &name_list, &count);
    bool svg = false, png = false;
    for (int i = 0; i < count && names[i]; ++i) {
        svg = svg || std::string(names[i]) == "svgcairo";
        png = png || std::string(names[i]) == "pngcairo";
    }
    return svg && png;
}

// Draws the figure into memory. PLplot is handed a stream of ours rather than a file name: it
// would read a '%' in a name as a pattern of its own, and open whatever a name in the output
// folder leads to. It closes the stream when the drawing ends.
std::string draw(const char* device, const std::vector<Panel>& panels) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    if (!stream)
        throw std::runtime_error("no memory to draw a figure in");
    PLINT number = 0;
    plmkstrm(&number);
    if (number < 0) {
        std::fclose(stream);
        std::free(buffer);
        throw std::runtime_error("PLplot could not open a drawing stream");
    }
    plsdev(device);
    plsfile(stream);
    const int height = PANEL_HEIGHT_PX * static_cast<int>(panels.size());
    plspage(0.0, 0.0, WIDTH_PX, height, 0, 0);
    plscol0(0, 255, 255, 255);
    plscol0(1, 40, 44, 52);
    plssub(1, static_cast<PLINT>(panels.size()));
    plinit();
    plschr(0.0, 1.1);
    for (const Panel& panel : panels)
        draw_panel(panel);
    plend1();
    std::string bytes(buffer ? buffer : "", size);
    std::free(buffer);
    return bytes;
}

// Whether `bytes` hold a whole figure: an SVG document closed, a PNG image up to its end chunk.
bool complete_figure(const std::string& bytes, const std::string& extension) {
    if (extension == ".svg") {
        const std::size_t end = bytes.rfind("</svg>");
        return bytes.starts_with("<?xml") && end != std::string::npos &&
               bytes.find_first_not_of(" \t\r\n", end + 6) == std::string::npos;
    }
    static const std::string PNG_START("\x89PNG\r\n\x1a\n", 8);
    static const std::string PNG_END("IEND\xae\x42\x60\x82", 8);
    return bytes.size() > PNG_START.size() + PNG_END.size() && bytes.starts_with(PNG_START) &&
           bytes.ends_with(PNG_END);
}
#endif  // !_WIN32

}  // namespace

Curve points_curve(std::vector<double> x, std::vector<double> y, std::vector<double> error,
                   Rgb colour, std::string label) {
    Curve c;
    c.x = std::move(x);
    c.y = std::move(y);
    c.error = std::move(error);
    c.style = Curve::Style::points;
    c.colour = colour;
    c.label = std::move(label);
    return c;
}

Curve line_curve(std::vector<double> x, std::vector<double> y, Curve::Style style, Rgb colour,
                 std::string label) {
    Curve c;
    c.x = std::move(x);
    c.y = std::move(y);
    c.style = style;
    c.colour = colour;
    c.label = std::move(label);
    return c;
}

#ifdef _WIN32
// The Windows build has no PLplot: the lab writes its tables, and the figures need the Linux build.
bool figure_devices_available() {
    return false;
}

void save_figure(const fs::path& stem, const std::vector<Panel>&) {
    throw std::runtime_error("no figure drawn (" + path_to_utf8(stem.filename()) +
                             "): the Windows build draws no figures; they need the Linux build");
}
#else
bool figure_devices_available() {
    static const bool available = devices_present();
    return available;
}

void save_figure(const fs::path& stem, const std::vector<Panel>& panels) {
    if (!figure_devices_available())
        throw std::runtime_error(std::string("PLplot has no SVG and PNG devices to draw ") +
                                 path_to_utf8(stem.filename()) + " with; install the package " +
                                 FIGURE_DEVICES_PACKAGE);
    for (const auto& [device, extension] :
         {std::pair{"svgcairo", ".svg"}, std::pair{"pngcairo", ".png"}}) {
        fs::path file = stem;
        file += extension;
        const std::string bytes = draw(device, panels);
        if (!complete_figure(bytes, extension))
            throw std::runtime_error("could not draw " + path_to_utf8(file));
        // A link in the output folder is replaced, never written through.
        replace_file(file, bytes);
    }
}

#endif  // _WIN32

}  // namespace kelvarium::lab
