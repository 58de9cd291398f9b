// A list of what a frame put where: areas (panels, cards, badges), controls (buttons, slider
// cards, knobs), texts with the extents of their rendered images and their font sizes, pictures,
// and drawn lines (grid lines, tracks), each under the area it belongs to. An area that cuts its
// content at its edges says so, and whether it shows a scroll bar. A screen fills it while it
// draws, only when one is attached, so the list always describes the pixels of that frame; checks
// that every text fits and that nothing covers anything else read it. Drawing never depends on it.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry.h"

namespace kelvarium {

struct LayoutItem {
    enum class Kind { Area, Control, Text, Picture, Line };

    std::string name;
    IntRect rect;
    Kind kind = Kind::Area;
    // Index of the item this one belongs to and must lie inside; -1 for the window.
    int parent = -1;
    // False for parts that may reach out of their parent by design (a knob at the track's end).
    bool must_fit_parent = true;
    // 0 for the screen, 1 for an overlay drawn over it (the tour's callout). Items of different
    // layers may overlap.
    int layer = 0;
    // Texts: the font's pixel size, and whether the text is a caption (a unit, an axis number, a
    // hint) rather than body text.
    int px = 0;
    bool caption = false;
    // Areas: whatever lies in it is cut at its edges; `scroll_bar` when a bar shows that it
    // scrolls.
    bool clips = false;
    bool scroll_bar = false;
    // Areas drawn with an outline (cards, panels, badges, pills): the radius of its rounded
    // corners and the outline's width. -1 for an area without one. Texts keep off the outline.
    int outline_radius = -1;
    int outline_width = 0;
};

class LayoutReport {
  public:
    using Kind = LayoutItem::Kind;

    // Adds an item and returns its index, to be given as the parent of its parts. Names are
    // joined to the parent's name, so an item reads "parameters panel / card 'Speed' / label".
    int add(Kind kind, const std::string& name, const IntRect& rect, int parent = -1,
            bool must_fit_parent = true);
    int area(const std::string& name, const IntRect& rect, int parent = -1) {
        return add(Kind::Area, name, rect, parent);
    }
    int control(const std::string& name, const IntRect& rect, int parent = -1) {
        return add(Kind::Control, name, rect, parent);
    }
    int text(const std::string& name, const IntRect& rect, int parent, int px,
             bool caption = false);
    int caption(const std::string& name, const IntRect& rect, int parent, int px) {
        return text(name, rect, parent, px, true);
    }
    int line(const std::string& name, const IntRect& rect, int parent = -1) {
        return add(Kind::Line, name, rect, parent);
    }
    // An area that cuts what is drawn in it at its edges.
    int clip_area(const std::string& name, const IntRect& rect, int parent, bool scroll_bar);
    int picture(const std::string& name, const IntRect& rect, int parent = -1) {
        return add(Kind::Picture, name, rect, parent);
    }
    // Says that the area `index` is drawn with an outline of this width along its rounded
    // corners of this radius.
    void outline(int index, int radius, int width);

    // Items added from now on belong to this layer.
    void set_layer(int layer) { layer_ = layer; }
    void clear() {
        items_.clear();
        layer_ = 0;
    }

    const std::vector<LayoutItem>& items() const { return items_; }
    // Whether `ancestor` is `item` itself or one of the areas it lies in.
    bool is_within(int item, int ancestor) const;

  private:
    std::vector<LayoutItem> items_;
    int layer_ = 0;
};

}  // namespace kelvarium
