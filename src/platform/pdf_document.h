// A PDF document opened through MuPDF, whose pages are rendered one at a
// time into page images. An object belongs to one thread at a time: a
// worker that renders ahead opens the file in an object of its own. MuPDF's
// own warnings and errors are silenced: a failure reaches the caller as a
// PdfError carrying MuPDF's message.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/image.h"

namespace kelvarium {

class PdfError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A place in a document: a page and a height on it, in points (72 per inch) from the page's top.
struct PdfPlace {
    int page = -1;
    double y = 0.0;
    bool operator==(const PdfPlace&) const = default;
};

// A link on a page. Its area is in points from the page's top left corner. An internal link
// leads to `target`; an external one (target.page −1) names its address in `uri`.
struct PdfLink {
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    PdfPlace target;
    std::string uri;
};

// An entry of the document's outline (its bookmarks), in reading order; level 0 is the top.
struct PdfOutlineEntry {
    std::string title;
    int level = 0;
    PdfPlace target;
};

// The deepest level of an outline that is read; a file may nest its entries without end.
constexpr int MAX_OUTLINE_DEPTH = 32;

// Whether this build can render PDF pages at all.
bool pdf_rendering_available();

class PdfDocument {
  public:
    // Opens the document; throws PdfError when it cannot be read.
    explicit PdfDocument(const std::filesystem::path& file);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int page_count() const;
    // The pixel size of page `index` rendered at `scale` (72 pixels per inch
    // at scale 1), without rendering it.
    Size page_size(int index, double scale) const;
    // Page `index` rendered opaque at `scale`. Throws PdfError.
    Image render_page(int index, double scale) const;
    // The links of page `index`, internal and external; links that lead nowhere the document
    // holds are left out. Throws PdfError.
    std::vector<PdfLink> links(int index) const;
    // The outline, empty for a document without one. Entries nested deeper than
    // MAX_OUTLINE_DEPTH levels are left out, and so is an entry met a second time (an outline
    // whose links lead back into itself); `cut`, when given, tells whether any was. Throws
    // PdfError.
    std::vector<PdfOutlineEntry> outline(bool* cut = nullptr) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kelvarium
