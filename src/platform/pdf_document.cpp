#include "platform/pdf_document.h"

#include <mupdf/fitz.h>

#include <memory>
#include <string>

#include "platform/files.h"

namespace kelvarium {

namespace {

void ignore_message(void*, const char*) {}

// MuPDF keeps decoded fonts and images for reuse; a document is read one
// page at a time, so a modest store is enough and keeps memory bounded.
constexpr size_t STORE_LIMIT = 32 << 20;

}  // namespace

struct PdfDocument::State {
    // The whole file, which MuPDF reads in place for as long as the document is open.
    std::string bytes;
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
    // Read by the program itself, so that a pipe or a device in the place of
    // the document is refused instead of waited on.
    try {
        state_->bytes = read_regular_file(file, MAX_BINARY_FILE_BYTES);
    } catch (const DataFileError& e) {
        throw PdfError(e.what());
    } catch (const std::filesystem::filesystem_error& e) {
        throw PdfError(path_to_utf8(file) + ": " + e.code().message());
    }
    const auto* data = reinterpret_cast<const unsigned char*>(state_->bytes.data());
    const std::size_t size = state_->bytes.size();
    fz_stream* volatile stream = nullptr;
    std::string error;
    fz_try(ctx) {
        fz_register_document_handlers(ctx);
        stream = fz_open_memory(ctx, data, size);
        state_->doc = fz_open_document_with_stream(ctx, "application/pdf", stream);
        // Counting reads the page tree, so a broken one fails here and not
        // when a page is first shown.
        fz_count_pages(ctx, state_->doc);
    }
    fz_always(ctx) {
        fz_drop_stream(ctx, stream);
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
    fz_pixmap* volatile rendered = nullptr;
    std::string error;
    fz_try(ctx) {
        rendered = fz_new_pixmap_from_page_number(
            ctx, state_->doc, index, fz_scale(float(scale), float(scale)), fz_device_rgb(ctx), 0);
    }
    fz_catch(ctx) {
        error = fz_caught_message(ctx);
    }
    if (!rendered)
        throw PdfError(error.empty() ? "cannot render the page" : error);
    // Copied out only now: a C++ exception thrown between MuPDF's try and
    // catch would skip its clean-up and leave its error handlers unbalanced.
    const auto drop = [ctx](fz_pixmap* p) { fz_drop_pixmap(ctx, p); };
    const std::unique_ptr<fz_pixmap, decltype(drop)> pix(rendered, drop);
    return Image::from_rgb(fz_pixmap_samples(ctx, pix.get()), fz_pixmap_width(ctx, pix.get()),
                           fz_pixmap_height(ctx, pix.get()), int(fz_pixmap_stride(ctx, pix.get())),
                           false);
}

// MuPDF reports its errors by long jumps: between its try and catch no C++ exception may be
// thrown, so nothing there allocates; the lists are copied out afterwards.
namespace {

// The page number of a location, or −1 when MuPDF cannot tell it.
int page_number(fz_context* ctx, fz_document* doc, fz_location place) {
    volatile int number = -1;
    fz_try(ctx) {
        number = fz_page_number_from_location(ctx, doc, place);
    }
    fz_catch(ctx) {
        number = -1;
    }
    return number;
}

// Where an internal link leads; page −1 when it leads nowhere the document holds.
PdfPlace resolve(fz_context* ctx, fz_document* doc, const char* uri) {
    float x = 0.0f, y = 0.0f;
    volatile int chapter = -1, page = -1;
    fz_try(ctx) {
        const fz_location place = fz_resolve_link(ctx, doc, uri, &x, &y);
        chapter = place.chapter;
        page = place.page;
    }
    fz_catch(ctx) {
        return {};
    }
    if (page < 0)
        return {};
    return {page_number(ctx, doc, fz_make_location(chapter, page)), y};
}

}  // namespace

std::vector<PdfLink> PdfDocument::links(int index) const {
    fz_context* ctx = state_->ctx;
    fz_document* doc = state_->doc;
    fz_page* volatile page = nullptr;
    fz_link* volatile first = nullptr;
    std::string error;
    fz_try(ctx) {
        page = fz_load_page(ctx, doc, index);
        first = fz_load_links(ctx, page);
    }
    fz_catch(ctx) {
        error = fz_caught_message(ctx);
    }
    struct Held {
        fz_context* ctx;
        fz_page* page;
        fz_link* links;
        ~Held() {
            fz_drop_link(ctx, links);
            fz_drop_page(ctx, page);
        }
    } held{ctx, page, first};
    if (!error.empty())
        throw PdfError(error);
    std::vector<PdfLink> found;
    for (fz_link* link = first; link; link = link->next) {
        if (!link->uri)
            continue;
        PdfLink entry{link->rect.x0, link->rect.y0, link->rect.x1, link->rect.y1, {}, {}};
        if (fz_is_external_link(ctx, link->uri)) {
            entry.uri = link->uri;
        } else {
            entry.target = resolve(ctx, doc, link->uri);
            if (entry.target.page < 0)
                continue;
        }
        found.push_back(std::move(entry));
    }
    return found;
}

namespace {

void collect_outline(fz_context* ctx, fz_document* doc, const fz_outline* item, int level,
                     std::vector<PdfOutlineEntry>& out) {
    for (; item; item = item->next) {
        out.push_back(
            {item->title ? item->title : "", level, {page_number(ctx, doc, item->page), item->y}});
        collect_outline(ctx, doc, item->down, level + 1, out);
    }
}

}  // namespace

std::vector<PdfOutlineEntry> PdfDocument::outline() const {
    fz_context* ctx = state_->ctx;
    fz_outline* volatile root = nullptr;
    std::string error;
    fz_try(ctx) {
        root = fz_load_outline(ctx, state_->doc);
    }
    fz_catch(ctx) {
        error = fz_caught_message(ctx);
    }
    if (!error.empty())
        throw PdfError(error);
    struct Held {
        fz_context* ctx;
        fz_outline* outline;
        ~Held() { fz_drop_outline(ctx, outline); }
    } held{ctx, root};
    std::vector<PdfOutlineEntry> entries;
    collect_outline(ctx, state_->doc, root, 0, entries);
    return entries;
}

}  // namespace kelvarium
