// Rendering of PDF documents into page images through MuPDF. The whole
// document is rendered at once; the caller keeps the images and only
// rescales them later. MuPDF's own warnings and errors are silenced: a
// failure reaches the caller as a PdfError carrying MuPDF's message.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/image.h"

namespace kelvarium {

class PdfError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Whether this build can render PDF pages at all.
bool pdf_rendering_available();

// Every page of the document, in order, rendered opaque at `scale` times its
// nominal size (72 pixels per inch at scale 1). Throws PdfError when the
// document cannot be opened or a page cannot be rendered.
std::vector<Image> render_pdf_pages(const std::filesystem::path& file, double scale);

}  // namespace kelvarium
