#include "platform/pdf_document.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <memory>
#include <string>
#include <unordered_set>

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

// One entry of the outline as MuPDF reads it: its title, where it leads, its first child and
// its next sibling. Borrowed from the document, valid while it is open.
struct OutlineItem {
    std::string title;
    PdfPlace target;
    pdf_obj* down = nullptr;
    pdf_obj* next = nullptr;
};

// False when the item cannot be read at all.
bool read_outline_item(fz_context* ctx, fz_document* doc, pdf_document* pdf, pdf_obj* item,
                       OutlineItem& out) {
    const char* volatile title = nullptr;
    char* volatile uri = nullptr;
    pdf_obj* volatile down = nullptr;
    pdf_obj* volatile next = nullptr;
    volatile bool read = true;
    fz_try(ctx) {
        title = pdf_dict_get_text_string(ctx, item, PDF_NAME(Title));
        down = pdf_dict_get(ctx, item, PDF_NAME(First));
        next = pdf_dict_get(ctx, item, PDF_NAME(Next));
        if (pdf_obj* dest = pdf_dict_get(ctx, item, PDF_NAME(Dest)))
            uri = pdf_parse_link_dest(ctx, pdf, dest);
        else if (pdf_obj* action = pdf_dict_get(ctx, item, PDF_NAME(A)))
            uri = pdf_parse_link_action(ctx, pdf, action, -1);
    }
    fz_catch(ctx) {
        read = false;
    }
    struct Freed {
        fz_context* ctx;
        char* text;
        ~Freed() { fz_free(ctx, text); }
    } freed{ctx, uri};
    if (!read)
        return false;
    out.title = title ? title : "";
    out.target = uri && !fz_is_external_link(ctx, uri) ? resolve(ctx, doc, uri) : PdfPlace{};
    out.down = down;
    out.next = next;
    return true;
}

}  // namespace

std::vector<PdfOutlineEntry> PdfDocument::outline(bool* cut) const {
    if (cut)
        *cut = false;
    fz_context* ctx = state_->ctx;
    fz_document* doc = state_->doc;
    pdf_document* pdf = pdf_specifics(ctx, doc);
    if (!pdf)
        return {};
    pdf_obj* volatile first = nullptr;
    std::string error;
    fz_try(ctx) {
        first = pdf_dict_getl(ctx, pdf_trailer(ctx, pdf), PDF_NAME(Root), PDF_NAME(Outlines),
                              PDF_NAME(First), nullptr);
    }
    fz_catch(ctx) {
        error = fz_caught_message(ctx);
    }
    if (!error.empty())
        throw PdfError(error);

    // Walked in reading order with a stack of its own rather than by recursion, since a file
    // may nest its outline as deep as it likes; entries below MAX_OUTLINE_DEPTH levels are left
    // out, and so is an entry met again (an outline whose links lead back into itself).
    std::vector<PdfOutlineEntry> entries;
    std::vector<pdf_obj*> resume;  // for each level entered, the sibling to go on with
    std::unordered_set<int> seen;
    bool left_out = false;
    pdf_obj* item = first;
    while (item || !resume.empty()) {
        if (!item) {
            item = resume.back();
            resume.pop_back();
            continue;
        }
        const int number = pdf_to_num(ctx, item);
        if (number > 0 && !seen.insert(number).second) {
            left_out = true;
            item = nullptr;
            continue;
        }
        OutlineItem read;
        if (!read_outline_item(ctx, doc, pdf, item, read)) {
            item = nullptr;
            continue;
        }
        const int level = int(resume.size());
        entries.push_back({std::move(read.title), level, read.target});
        if (read.down && level + 1 < MAX_OUTLINE_DEPTH) {
            resume.push_back(read.next);
            item = read.down;
        } else {
            left_out = left_out || read.down;
            item = read.next;
        }
    }
    if (cut)
        *cut = left_out;
    return entries;
}

}  // namespace kelvarium
