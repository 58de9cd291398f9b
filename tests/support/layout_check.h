// Reads a frame's layout report and lists what is wrong with it, one sentence per fault that
// names the items: a text or control past the area it belongs to, anything cut by the window's
// edge, and two items of one layer that cover each other without one lying inside the other.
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

std::vector<std::string> layout_faults(const LayoutReport& report, Size window,
                                       const std::vector<AllowedOverlap>& allowed = {});

}  // namespace kelvarium::testing
