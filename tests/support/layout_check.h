// Reads a frame's layout report and lists what is wrong with it, one sentence per fault that
// names the items: a text or control past the area it belongs to, anything cut by the window's
// edge, two items of one layer that cover each other without one lying inside the other, a text
// set smaller than the window's size allows, a text crossed by a drawn line, and content cut by
// an area that shows no scroll bar.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry.h"
#include "ui/layout_report.h"

namespace kelvarium::testing {

// Two items that may overlap by design, each given by a part of its name.
struct AllowedOverlap {
    std::string first;
    std::string second;
};

// The smallest font sizes a window of this size may show: body text and captions.
struct TextFloors {
    int body = 0;
    int caption = 0;
};

std::vector<std::string> layout_faults(const LayoutReport& report, Size window,
                                       const std::vector<AllowedOverlap>& allowed = {},
                                       TextFloors floors = {});

}  // namespace kelvarium::testing
