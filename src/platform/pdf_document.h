// A PDF document opened through MuPDF, whose pages are rendered one at a
// time into page images. An object belongs to one thread at a time: a
// worker that renders ahead opens the file in an object of its own. MuPDF's
// own warnings and errors are silenced: a failure reaches the caller as a
// PdfError carrying MuPDF's message.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/geometry.h"
#include "platform/image.h"

namespace kelvarium {

class PdfError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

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

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kelvarium
