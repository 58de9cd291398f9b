/*
 * Keeps a flat list of laid-out items, each linked to an earlier item as its parent. add appends
 * an item, prefixes its name with the parent's full name and stamps it with the current layer. The
 * typed helpers call add and then set their own fields on the item just appended. outline changes
 * an existing item by index, and is_within follows parent links upward.
 */
#include "ui/layout_report.h"

#include <algorithm>

namespace kelvarium {

int LayoutReport::add(Kind kind, const std::string& name, const IntRect& rect, int parent,
                      bool must_fit_parent) {
    // A parent index that is negative or not yet added is treated as the window: the name is not
    // prefixed and the parent becomes -1.
    const bool has_parent = parent >= 0 && parent < int(items_.size());
    LayoutItem item;
    // The parent's name already holds its own path, so a label under "panel / card" becomes "panel
    // / card / label".
    item.name = has_parent ? items_[std::size_t(parent)].name + " / " + name : name;
    item.rect = rect;
    item.kind = kind;
    item.parent = has_parent ? parent : -1;
    item.must_fit_parent = must_fit_parent;
    item.layer = layer_;
    items_.push_back(std::move(item));
    return int(items_.size()) - 1;
}

int LayoutReport::text(const std::string& name, const IntRect& rect, int parent, int px,
                       bool caption) {
    const int index = add(Kind::Text, name, rect, parent);
    // back() is the item add has just appended.
    items_.back().px = px;
    items_.back().caption = caption;
    return index;
}

int LayoutReport::clip_area(const std::string& name, const IntRect& rect, int parent,
                            bool scroll_bar) {
    const int index = add(Kind::Area, name, rect, parent);
    items_.back().clips = true;
    items_.back().scroll_bar = scroll_bar;
    return index;
}

void LayoutReport::outline(int index, int radius, int width) {
    // An index that names no item is ignored.
    if (index < 0 || index >= int(items_.size()))
        return;
    // A negative radius becomes 0 and the width becomes at least 1, so an outlined item never
    // keeps the -1 that means no outline.
    items_[std::size_t(index)].outline_radius = std::max(0, radius);
    items_[std::size_t(index)].outline_width = std::max(1, width);
}

bool LayoutReport::is_within(int item, int ancestor) const {
    // This ends because add only accepts a parent that already exists, so each parent index is
    // smaller than its child's and the chain reaches -1. An ancestor of -1 is never matched.
    for (int i = item; i >= 0; i = items_[std::size_t(i)].parent) {
        if (i == ancestor)
            return true;
    }
    return false;
}

}  // namespace kelvarium
