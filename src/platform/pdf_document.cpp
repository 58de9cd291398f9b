#include "platform/pdf_document.h"

#include <mupdf/fitz.h>

#include <string>

namespace kelvarium {

namespace {

void ignore_message(void*, const char*) {}

// MuPDF keeps decoded fonts and images for reuse; a document is read one
// page at a time, so a modest store is enough and keeps memory bounded.
constexpr size_t STORE_LIMIT = 32 << 20;

}  // namespace

struct PdfDocument::State {
    fz_context* ctx = nullptr;
    fz_document* doc = nullptr;

    ~State() {
        if (ctx) {
            fz_drop_document(ctx, doc);
            fz_drop_context(ctx);
        }
    }
};

bool pdf_rendering_available() {
    return true;
}

PdfDocument::PdfDocument(const std::filesystem::path& file) : state_(std::make_unique<State>()) {
    fz_context* ctx = fz_new_context(nullptr, nullptr, STORE_LIMIT);
    if (!ctx)
        throw PdfError("cannot start the PDF renderer");
    fz_set_warning_callback(ctx, ignore_message, nullptr);
    fz_set_error_callback(ctx, ignore_message, nullptr);
    state_->ctx = ctx;
    std::string error;
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        state_->doc = fz_open_document(ctx, file.c_str());
        // Counting reads the page tree, so a broken one fails here and not
        // when a page is first shown.
        fz_count_pages(ctx, state_->doc);
    }
    fz_catch(ctx) {
        error = fz_caught_message(ctx);
    }
    if (!error.empty())
        throw PdfError(error);
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::page_count() const {
    fz_context* ctx = state_->ctx;
    volatile int count = 0;
    fz_try(ctx) {
        count = fz_count_pages(ctx, state_->doc);
    }
    fz_catch(ctx) {
        count = 0;
    }
    return count;
}

Size PdfDocument::page_size(int index, double scale) const {
    fz_context* ctx = state_->ctx;
    fz_page* volatile page = nullptr;
    fz_irect box{0, 0, 0, 0};
    std::string error;
    fz_try(ctx) {
        page = fz_load_page(ctx, state_->doc, index);
        // The same box the renderer gives the page's pixmap.
        box = fz_round_rect(
            fz_transform_rect(fz_bound_page(ctx, page), fz_scale(float(scale), float(scale))));
    }
    fz_always(ctx) {
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx) {
        error = fz_caught_message(ctx);
    }
    if (!error.empty())
        throw PdfError(error);
    return {box.x1 - box.x0, box.y1 - box.y0};
}

Image PdfDocument::render_page(int index, double scale) const {
    fz_context* ctx = state_->ctx;
    fz_pixmap* volatile pix = nullptr;
    Image image;
    std::string error;
    fz_try(ctx) {
        pix = fz_new_pixmap_from_page_number(
            ctx, state_->doc, index, fz_scale(float(scale), float(scale)), fz_device_rgb(ctx), 0);
        image = Image::from_rgb(fz_pixmap_samples(ctx, pix), fz_pixmap_width(ctx, pix),
                                fz_pixmap_height(ctx, pix), int(fz_pixmap_stride(ctx, pix)), false);
    }
    fz_always(ctx) {
        fz_drop_pixmap(ctx, pix);
    }
    fz_catch(ctx) {
        error = fz_caught_message(ctx);
    }
    if (!error.empty())
        throw PdfError(error);
    return image;
}

}  // namespace kelvarium
