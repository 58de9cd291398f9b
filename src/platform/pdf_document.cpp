#include "platform/pdf_document.h"

#include <mupdf/fitz.h>

#include <memory>
#include <string>

namespace kelvarium {

namespace {

void ignore_message(void*, const char*) {}

struct ContextDeleter {
    void operator()(fz_context* ctx) const { fz_drop_context(ctx); }
};

std::unique_ptr<fz_context, ContextDeleter> new_context() {
    fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx)
        throw PdfError("cannot start the PDF renderer");
    fz_set_warning_callback(ctx, ignore_message, nullptr);
    fz_set_error_callback(ctx, ignore_message, nullptr);
    return std::unique_ptr<fz_context, ContextDeleter>(ctx);
}

Image image_from_pixmap(fz_context* ctx, fz_pixmap* pix) {
    const int w = fz_pixmap_width(ctx, pix);
    const int h = fz_pixmap_height(ctx, pix);
    const int stride = int(fz_pixmap_stride(ctx, pix));
    return Image::from_rgb(fz_pixmap_samples(ctx, pix), w, h, stride, false);
}

}  // namespace

bool pdf_rendering_available() {
    return true;
}

std::vector<Image> render_pdf_pages(const std::filesystem::path& file, double scale) {
    const auto context = new_context();
    fz_context* ctx = context.get();
    std::vector<Image> pages;
    std::string error;
    fz_document* volatile doc = nullptr;
    fz_pixmap* volatile pix = nullptr;

    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        doc = fz_open_document(ctx, file.c_str());
        const int count = fz_count_pages(ctx, doc);
        const fz_matrix matrix = fz_scale(float(scale), float(scale));
        for (int i = 0; i < count; ++i) {
            pix = fz_new_pixmap_from_page_number(ctx, doc, i, matrix, fz_device_rgb(ctx), 0);
            pages.push_back(image_from_pixmap(ctx, pix));
            fz_drop_pixmap(ctx, pix);
            pix = nullptr;
        }
    }
    fz_always(ctx) {
        fz_drop_pixmap(ctx, pix);
        fz_drop_document(ctx, doc);
    }
    fz_catch(ctx) {
        error = fz_caught_message(ctx);
    }
    if (!error.empty())
        throw PdfError(error);
    return pages;
}

}  // namespace kelvarium
