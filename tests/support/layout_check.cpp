#include "support/layout_check.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

namespace kelvarium::testing {

namespace {

using Kind = LayoutItem::Kind;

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

// The nearest area above `index` that cuts its content, if any.
std::optional<int> clipping_ancestor(const std::vector<LayoutItem>& items, int index) {
    for (int i = items[std::size_t(index)].parent; i >= 0; i = items[std::size_t(i)].parent) {
        if (items[std::size_t(i)].clips)
            return i;
    }
    return std::nullopt;
}

// Whether `text` keeps off the outline of `card`: inside its edges by the outline's width, and in
// a rounded corner inside the arc by as much.
bool clear_of_outline(const IntRect& text, const LayoutItem& card) {
    const IntRect& c = card.rect;
    const int w = card.outline_width;
    if (text.left() < c.left() + w || text.top() < c.top() + w || text.right() > c.right() - w ||
        text.bottom() > c.bottom() - w)
        return false;
    const double r = std::min({double(card.outline_radius), c.w / 2.0, c.h / 2.0});
    if (r <= w)
        return true;
    const double x[] = {double(text.left()), double(text.right())};
    const double y[] = {double(text.top()), double(text.bottom())};
    const double cx[] = {c.left() + r, c.right() - r};
    const double cy[] = {c.top() + r, c.bottom() - r};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            const bool in_corner =
                (i == 0 ? x[i] < cx[i] : x[i] > cx[i]) && (j == 0 ? y[j] < cy[j] : y[j] > cy[j]);
            if (in_corner && std::hypot(x[i] - cx[i], y[j] - cy[j]) > r - w)
                return false;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> layout_faults(const LayoutReport& report, Size window,
                                       const std::vector<AllowedOverlap>& allowed,
                                       TextFloors floors) {
    const std::vector<LayoutItem>& items = report.items();
    const IntRect screen{0, 0, window.width, window.height};
    std::vector<std::string> faults;

    // What of each item can be seen: its rectangle within every clipping area it lies in.
    std::vector<IntRect> visible(items.size());
    for (int i = 0; i < int(items.size()); ++i) {
        IntRect rect = items[std::size_t(i)].rect;
        for (auto c = clipping_ancestor(items, i); c; c = clipping_ancestor(items, *c))
            rect = rect.intersected(items[std::size_t(*c)].rect);
        visible[std::size_t(i)] = rect;
    }

    for (int i = 0; i < int(items.size()); ++i) {
        const LayoutItem& item = items[std::size_t(i)];
        if (item.kind == Kind::Text) {
            const bool caption = item.caption;
            const int floor = caption ? floors.caption : floors.body;
            if (item.px <= 0)
                faults.push_back(describe(item) + " has no font size");
            else if (item.px < floor)
                faults.push_back(describe(item) + " is set at " + std::to_string(item.px) +
                                 " px, below the " + std::to_string(floor) + " px of a " +
                                 (caption ? "caption" : "body text"));
        }
        if (item.rect.empty() || visible[std::size_t(i)].empty())
            continue;
        const auto clip = clipping_ancestor(items, i);
        if (clip) {
            const LayoutItem& area = items[std::size_t(*clip)];
            if (!inside(item.rect, area.rect) && !area.scroll_bar)
                faults.push_back(describe(item) + " is cut by " + describe(area) +
                                 ", which shows no scroll bar");
        }
        if (!inside(visible[std::size_t(i)], screen)) {
            faults.push_back(describe(item) + " is cut by the window's edge");
            continue;
        }
        if (item.parent >= 0 && item.must_fit_parent && !(clip && *clip == item.parent)) {
            const LayoutItem& parent = items[std::size_t(item.parent)];
            if (!inside(item.rect, parent.rect))
                faults.push_back(describe(item) + " extends past " + describe(parent));
        }
    }

    // A text on a card's outline or over its rounded corner reads as cut by it.
    for (int i = 0; i < int(items.size()); ++i) {
        const LayoutItem& text = items[std::size_t(i)];
        if (text.kind != Kind::Text || visible[std::size_t(i)].empty())
            continue;
        for (int a = text.parent; a >= 0; a = items[std::size_t(a)].parent) {
            const LayoutItem& card = items[std::size_t(a)];
            if (card.outline_radius >= 0 && !clear_of_outline(visible[std::size_t(i)], card))
                faults.push_back(describe(text) + " touches the outline of " + describe(card));
        }
    }

    // A drawn line through a text makes it hard to read, whatever area either belongs to.
    for (int i = 0; i < int(items.size()); ++i) {
        const LayoutItem& line = items[std::size_t(i)];
        if (line.kind != Kind::Line)
            continue;
        for (int j = 0; j < int(items.size()); ++j) {
            const LayoutItem& text = items[std::size_t(j)];
            if (text.kind == Kind::Text && text.layer == line.layer &&
                !visible[std::size_t(i)].intersected(visible[std::size_t(j)]).empty())
                faults.push_back(describe(text) + " is crossed by " + describe(line));
        }
    }

    // An overlap is told once, for the outermost pair: the parts of two overlapping items are
    // not listed again. Parents come before their parts in the report, so pairs taken in index
    // order meet the outer pair first. Lines are drawn over their area on purpose and were
    // checked against texts above.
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
            if (a.layer != b.layer || a.kind == Kind::Line || b.kind == Kind::Line)
                continue;
            const IntRect& ra = visible[std::size_t(i)];
            const IntRect& rb = visible[std::size_t(j)];
            if (ra.empty() || rb.empty())
                continue;
            if (report.is_within(i, j) || report.is_within(j, i))
                continue;
            if (ra.intersected(rb).empty())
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
