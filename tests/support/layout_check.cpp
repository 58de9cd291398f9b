#include "support/layout_check.h"

#include <set>
#include <sstream>
#include <utility>

namespace kelvarium::testing {

namespace {

bool inside(const IntRect& inner, const IntRect& outer) {
    return inner.left() >= outer.left() && inner.top() >= outer.top() &&
           inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

std::string describe(const LayoutItem& item) {
    std::ostringstream out;
    out << item.name << " " << item.rect;
    return out.str();
}

bool allowed_pair(const LayoutItem& a, const LayoutItem& b,
                  const std::vector<AllowedOverlap>& allowed) {
    const auto has = [](const LayoutItem& item, const std::string& part) {
        return item.name.find(part) != std::string::npos;
    };
    for (const AllowedOverlap& pair : allowed) {
        if ((has(a, pair.first) && has(b, pair.second)) ||
            (has(a, pair.second) && has(b, pair.first)))
            return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> layout_faults(const LayoutReport& report, Size window,
                                       const std::vector<AllowedOverlap>& allowed) {
    const std::vector<LayoutItem>& items = report.items();
    const IntRect screen{0, 0, window.width, window.height};
    std::vector<std::string> faults;

    for (const LayoutItem& item : items) {
        if (item.rect.empty())
            continue;
        if (!inside(item.rect, screen)) {
            faults.push_back(describe(item) + " is cut by the window's edge");
            continue;
        }
        if (item.parent >= 0 && item.must_fit_parent) {
            const LayoutItem& parent = items[std::size_t(item.parent)];
            if (!inside(item.rect, parent.rect))
                faults.push_back(describe(item) + " extends past " + describe(parent));
        }
    }

    // An overlap is told once, for the outermost pair: the parts of two overlapping items are
    // not listed again. Parents come before their parts in the report, so pairs taken in index
    // order meet the outer pair first.
    std::set<std::pair<int, int>> overlapping;
    const auto known = [&](int a, int b) {
        if (a < 0 || b < 0)
            return false;
        return overlapping.count({std::min(a, b), std::max(a, b)}) > 0;
    };
    for (int i = 0; i < int(items.size()); ++i) {
        for (int j = i + 1; j < int(items.size()); ++j) {
            const LayoutItem& a = items[std::size_t(i)];
            const LayoutItem& b = items[std::size_t(j)];
            if (a.layer != b.layer || a.rect.empty() || b.rect.empty())
                continue;
            if (report.is_within(i, j) || report.is_within(j, i))
                continue;
            if (a.rect.intersected(b.rect).empty())
                continue;
            const bool inherited = known(a.parent, j) || known(i, b.parent);
            overlapping.insert({i, j});
            if (inherited || allowed_pair(a, b, allowed))
                continue;
            faults.push_back(describe(a) + " overlaps " + describe(b));
        }
    }
    return faults;
}

}  // namespace kelvarium::testing
