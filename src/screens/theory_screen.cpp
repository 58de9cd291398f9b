#include "screens/theory_screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/app.h"
#include "platform/files.h"
#include "platform/painter.h"
#include "platform/pdf_document.h"
#include "screens/screen_support.h"
#include "shell/language.h"
#include "shell/paths.h"

namespace kelvarium {

namespace {

// A page size the placement can divide by: an empty page box counts as one pixel.
Size usable(Size size) {
    return {std::max(1, size.width), std::max(1, size.height)};
}

// Page images are several megabytes each. Once the allocator has seen such
// blocks freed it keeps serving them from its heap and holds on to the
// memory after they are freed again, so without this a closed document
// would leave its pages resident.
void return_freed_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

const CardStyle CARD_STYLE{.shadow_color = {18, 24, 60, 55},
                           .shadow_radius = 26,
                           .shadow_offset = {14, 18},
                           .fill = {255, 255, 255},
                           .radius = 24,
                           .outline = {215, 220, 235}};

using MessageTable = std::map<std::string, std::vector<std::string>>;

const MessageTable& russian_messages() {
    static const MessageTable table = {
        {"missing_lib",
         {"Не удалось отобразить PDF.",
          "Установите библиотеку MuPDF (пакет libmupdf) и пересоберите программу."}},
        {"missing_file",
         {"Файл теории не найден:", "{detail}",
          "Скомпилируйте theory_ru.tex и theory_en.tex и поместите PDF в _internal/theory/."}},
        {"load_error", {"Ошибка при чтении PDF:", "{detail}"}},
        {"empty_pdf", {"PDF не содержит страниц: {detail}"}},
    };
    return table;
}

const MessageTable& english_messages() {
    static const MessageTable table = {
        {"missing_lib",
         {"Cannot render PDF pages.",
          "Install the MuPDF library (package libmupdf) and rebuild the program."}},
        {"missing_file",
         {"Theory PDF is missing:", "{detail}",
          "Compile theory_en.tex and theory_ru.tex, then place PDFs into _internal/theory/."}},
        {"load_error", {"Error reading PDF:", "{detail}"}},
        {"empty_pdf", {"PDF has no pages: {detail}"}},
    };
    return table;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

ButtonOptions nav_button_options(int font_size) {
    return {.font = {"SF Pro Display", "Segoe UI", "Arial"},
            .fontSize = font_size,
            .bold = true,
            .button_color = {245, 247, 252},
            .text_color = TheoryScreen::ACCENT,
            .border_radius = 18,
            .border_color = Color{210, 214, 230},
            .shadow_offset = 6,
            .shadow_color = {0, 0, 0, 40}};
}

}  // namespace

TheoryScreen::TheoryScreen(App& app_)
    : ResponsiveScreen(app_, app_),
      lang(&Language::instance()),
      lang_code(lang->lang()),
      now_ms([] { return std::uint64_t(SDL_GetTicks64()); }) {
    // The document waits until the screen is first shown: start-up does not
    // pay for it.
    TheoryScreen::_relayout(app.window_size);
}

TheoryScreen::~TheoryScreen() {
    _close_document();
}

// ---- The document ----------------------------------------------------------

void TheoryScreen::_ensure_loaded() {
    if (loaded_)
        return;
    _load_pdf_pages();
    _scale_pages(page_view_rect.w, page_view_rect.h);
    _build_status_surfaces(margin_x_, margin_top_, page_view_rect.h, content_width_);
    _update_page_label();
    _build_contents();
}

void TheoryScreen::_close_document() {
    if (prefetch_.image.valid())
        prefetch_.image.wait();
    prefetch_ = {};
    rendered_.clear();
    scaled_pages = {};
    links_.clear();
    links_page_ = -1;
    document_.reset();
}

void TheoryScreen::_load_pdf_pages() {
    // The old pages go first, so two documents are never held at once, and
    // whatever they leave behind is given back however the loading ends.
    struct ReturnFreedMemory {
        ~ReturnFreedMemory() { return_freed_memory(); }
    } give_back;
    _close_document();
    loaded_ = true;
    pages_rendered_ = 0;
    page_sizes.clear();
    outline.clear();
    chosen_entry_ = -1;
    status_lines.clear();
    page_index = 0;
    close_contents();

    const auto known = pdf_paths.find(lang_code);
    const std::string relative = known != pdf_paths.end() ? known->second : pdf_paths.at("eng");
    const std::filesystem::path path = resource_file(relative);
    if (!pdf_rendering_available()) {
        status_lines = _status_message("missing_lib", relative);
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        status_lines = _status_message("missing_file", relative);
        return;
    }
    try {
        auto document = std::make_unique<PdfDocument>(path);
        // Only the first page's size is read now; the others when their pages are placed, so
        // that a long document opens as quickly as a short one.
        std::vector<Size> sizes(std::size_t(document->page_count()));
        if (!sizes.empty())
            sizes.front() = usable(document->page_size(0, PDF_RENDER_SCALE));
        page_sizes = std::move(sizes);
        try {
            bool cut = false;
            outline = document->outline(&cut);
            if (cut) {
                std::cerr << "Kelvarium: " << path_to_utf8(path)
                          << ": the outline nests deeper than " << MAX_OUTLINE_DEPTH
                          << " levels or leads back into itself; the contents leave out what "
                             "lies beyond\n";
            }
        } catch (const PdfError&) {
            // The pages are still there to read, without a list of contents.
        }
        document_ = std::move(document);
        document_path_ = path;
    } catch (const std::exception& failure) {
        status_lines = _status_message("load_error", failure.what());
        return;
    }
    if (page_sizes.empty())
        status_lines = _status_message("empty_pdf", path_to_utf8(path));
}

// A page that cannot be rendered is reported like a document that cannot be
// read: the message replaces the pages.
void TheoryScreen::_show_render_failure(const std::string& message) {
    _close_document();
    page_sizes.clear();
    page_index = 0;
    page_scroll = 0;
    page_scroll_limit = 0;
    status_lines = _status_message("load_error", message);
    _build_status_surfaces(margin_x_, margin_top_, page_view_rect.h, content_width_);
    _update_page_label();
    _build_contents();
}

// ---- Pages -----------------------------------------------------------------

Size TheoryScreen::_page_size(int index) {
    Size& size = page_sizes.at(std::size_t(index));
    if (size.width > 0)
        return size;
    try {
        if (document_)
            size = usable(document_->page_size(index, PDF_RENDER_SCALE));
    } catch (const PdfError&) {
        // Placed like the first page below; rendering it reports what is wrong.
    }
    if (size.width <= 0)
        size = page_sizes.front();
    return size;
}

double TheoryScreen::_render_scale(int index) {
    const Size size = _page_size(index);
    const double pixels = double(size.width) * double(size.height);
    if (pixels <= MAX_PAGE_PIXELS)
        return PDF_RENDER_SCALE;
    return PDF_RENDER_SCALE * std::sqrt(MAX_PAGE_PIXELS / pixels);
}

std::size_t TheoryScreen::_page_bytes_estimate(int index) {
    const Size size = _page_size(index);
    const double ratio = _render_scale(index) / PDF_RENDER_SCALE;
    return std::size_t(4.0 * (size.width * ratio + 1) * (size.height * ratio + 1));
}

namespace {

std::size_t image_bytes(const Image& image) {
    return std::size_t(image.width()) * std::size_t(image.height()) * 4;
}

}  // namespace

std::size_t TheoryScreen::page_image_bytes() const {
    std::size_t bytes = 0;
    for (const auto& [index, image] : rendered_)
        bytes += image_bytes(image);
    for (const PlacedImage& page : scaled_pages)
        bytes += image_bytes(page.image);
    return bytes;
}

void TheoryScreen::_collect_prefetch(bool wait) {
    if (!prefetch_.image.valid())
        return;
    if (!wait && prefetch_.image.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const int index = prefetch_.index;
    prefetch_.index = -1;
    try {
        Image image = prefetch_.image.get();
        if (std::abs(index - page_index) <= 1)
            rendered_[index] = std::move(image);
    } catch (const std::exception&) {
        // The page is rendered again when it is shown, and a failure then
        // is reported.
    }
}

Image TheoryScreen::_rendered_page(int index) {
    _collect_prefetch(prefetch_.index == index);
    if (const auto kept = rendered_.find(index); kept != rendered_.end())
        return kept->second;
    Image image = document_->render_page(index, _render_scale(index));
    rendered_[index] = image;
    ++pages_rendered_;
    return image;
}

void TheoryScreen::_keep_pages_near(int index) {
    _collect_prefetch(false);
    std::erase_if(rendered_,
                  [index](const auto& page) { return std::abs(page.first - index) > 1; });
    // Should the neighbours not fit beside the page on show, they go.
    if (page_image_bytes() > PAGE_MEMORY_LIMIT)
        std::erase_if(rendered_, [index](const auto& page) { return page.first != index; });

    const int next = index + 1;
    if (next >= int(page_sizes.size()) || rendered_.contains(next) || prefetch_.image.valid())
        return;
    if (page_image_bytes() + _page_bytes_estimate(next) > PAGE_MEMORY_LIMIT)
        return;
    // The worker opens the file itself: it touches nothing the main thread
    // uses, and hands its page back through the future.
    prefetch_.index = next;
    ++pages_rendered_;
#ifdef __EMSCRIPTEN__
    // A page in a browser has no threads: there the next page is drawn when it is asked for.
    constexpr auto PREFETCH_LAUNCH = std::launch::deferred;
#else
    constexpr auto PREFETCH_LAUNCH = std::launch::async;
#endif
    prefetch_.image =
        std::async(PREFETCH_LAUNCH, [file = document_path_, next, scale = _render_scale(next)] {
            return PdfDocument(file).render_page(next, scale);
        });
}

std::vector<std::string> TheoryScreen::_status_message(const std::string& key,
                                                       const std::string& detail) const {
    const MessageTable& table = lang_code == "rus" ? russian_messages() : english_messages();
    const auto entry = table.find(key);
    std::vector<std::string> lines =
        (entry != table.end() ? entry : table.find("load_error"))->second;
    for (std::string& line : lines)
        line = replace_all(line, "{detail}", detail);
    return lines;
}

// ---- Layout ----------------------------------------------------------------

void TheoryScreen::_relayout(Size size) {
    const int W = std::max(size.width, 900);
    const int H = std::max(size.height, 620);
    if (lang->lang() != lang_code) {
        page_entry_active = false;
        page_entry_text.clear();
        close_contents();
        if (loaded_)
            _change_document_language(lang->lang());
        else
            lang_code = lang->lang();
    }

    margin_x_ = std::max(56, int(W * 0.08));
    margin_top_ = std::max(48, int(H * 0.08));
    const int margin_bottom = std::max(150, int(H * 0.22));
    content_width_ = std::max(480, W - 2 * margin_x_);
    const int content_height = std::max(260, H - margin_top_ - margin_bottom);

    slider_panel_gap = std::max(28, int(W * 0.02));
    // Above the reference size the zoom card grows with the window, like its text.
    const double s = calc_scale(Size{W, H});
    scale_ = s;
    const double k = std::max(1.0, s);
    slider_panel_height = std::max(90, std::min(int(150 * k), int(content_height * 0.15)));
    slider_panel_width = std::min(int(320 * k), std::max(200, int(W * 0.2)));
    zoom_label_size_ = std::max({16, body_px(s), slider_panel_height / 7});
    zoom_value_size_ = std::max({20, font_px(20, s), slider_panel_height / 6});
    zoom_track_height_ = std::max(8, slider_panel_height / 12);
    // On a large screen, tall enough for its larger label, value line and knob one under the
    // other.
    if (s > 1.0) {
        const int knob = std::max(10, 2 * zoom_track_height_);
        slider_panel_height = std::max(
            slider_panel_height, 2 * 18 + get_font(zoom_label_size_, true).line_height() +
                                     get_font(zoom_value_size_, true).line_height() + 9 + 2 * knob);
    }

    content_rect = {margin_x_ - 30, margin_top_ - 24, content_width_ + 60, content_height + 48};

    const int view_margin_x = std::max(32, int(content_width_ * 0.06));
    const int view_margin_top = std::max(24, int(content_height * 0.08));
    const int view_margin_bottom = std::max(80, int(content_height * 0.18));
    // The zoom card has a column of its own right of the page, so that it never covers the
    // ends of the page's lines.
    const int view_width =
        std::max(360, content_width_ - 2 * view_margin_x - slider_panel_width - slider_panel_gap);
    const int view_height = std::max(260, content_height - view_margin_top - view_margin_bottom);
    page_view_rect = {content_rect.x + view_margin_x, content_rect.y + view_margin_top, view_width,
                      view_height};
    // The scroll bar stands in the middle of the gap between the page and the zoom card.
    const int bar_width = std::max(6, int(10 * s));
    scroll_track = {page_view_rect.right() + (slider_panel_gap - bar_width) / 2, page_view_rect.y,
                    bar_width, view_height};
    if (reading_mode)
        _layout_reading_mode(W, H);
    // The bar across stands just below the page, clear of the page label's row.
    pan_track = {page_view_rect.x, page_view_rect.bottom() + std::max(4, bar_width / 2),
                 page_view_rect.w, bar_width};
    _bar_dragging = false;
    _pan_bar_dragging = false;
    _page_dragging = false;
    hovered_link = -1;

    body_font = get_font(std::max(20, int(content_width_ * 0.032)));
    label_font = get_font(std::max(18, int(content_width_ * 0.028)));
    tooltip_font = get_font(body_px(s));
    window_width_ = size.width;
    window_height_ = size.height;
    // The page moves under the pointer; the next motion finds what is there.
    _show_hand(false);
    tooltip_text_.clear();

    _scale_pages(page_view_rect.w, page_view_rect.h);
    if (pending_place_ && !scaled_pages.empty()) {
        page_index = std::clamp(pending_place_->page, 0, int(scaled_pages.size()) - 1);
        _update_scroll_limits();
        page_scroll = std::clamp(pending_place_->scroll, 0, page_scroll_limit);
    }
    pending_place_.reset();
    _build_status_surfaces(margin_x_, margin_top_, page_view_rect.h, content_width_);
    _build_buttons(W, H);
    _build_zoom_slider(W);
    _update_page_label();
    _build_contents();
}

// The reading mode: the page alone on white, as wide as the window allows, above a strip that
// holds the page label, the contents and the way back.
void TheoryScreen::_layout_reading_mode(int W, int H) {
    const int margin = std::max(24, scaled_px(28, scale_));
    const int bar_width = std::max(6, int(10 * scale_));
    const int gap = margin / 2;
    const int toolbar = std::max(64, int(H * 0.09));
    content_rect = {0, 0, W, H};
    page_view_rect = {margin, margin, std::max(360, W - 2 * margin - gap - bar_width),
                      std::max(200, H - toolbar - margin)};
    scroll_track = {page_view_rect.right() + gap, page_view_rect.y, bar_width, page_view_rect.h};
}

void TheoryScreen::toggle_reading_mode() {
    cancel_page_entry();
    close_contents();
    // The same place of the page is shown in the new view.
    const double scroll_share =
        page_scroll_limit > 0 ? double(page_scroll) / page_scroll_limit : 0.0;
    const double pan_share = page_pan_limit > 0 ? double(page_pan) / page_pan_limit : 0.5;
    reading_mode = !reading_mode;
    _relayout(app.window_size);
    page_scroll = int(std::nearbyint(scroll_share * page_scroll_limit));
    page_pan = int(std::nearbyint(pan_share * page_pan_limit));
}

void TheoryScreen::_scale_pages(int view_width, int view_height) {
    // A page that pans keeps the share of its width it was moved by: a zoom keeps the place.
    const double pan_share = page_pan_limit > 0 ? double(page_pan) / page_pan_limit : 0.5;
    // Pages are placed when first shown; until then a placement is empty.
    scaled_pages.assign(page_sizes.size(), PlacedImage{});
    scaled_view_ = {view_width, view_height};
    scaled_image_page_ = -1;
    if (page_sizes.empty()) {
        page_scroll = 0;
        page_scroll_limit = 0;
        page_pan = 0;
        page_pan_limit = 0;
        return;
    }
    page_index = std::min(page_index, int(scaled_pages.size()) - 1);
    page_scroll = 0;
    _update_scroll_limits();
    page_pan = int(std::nearbyint(pan_share * page_pan_limit));
}

void TheoryScreen::_place_page(int index) {
    IntRect& rect = scaled_pages.at(std::size_t(index)).rect;
    if (rect.w > 0)
        return;
    const Size page = _page_size(index);
    const double sw = page.width;
    const double sh = page.height;
    const double fit = std::min(std::max(1.0, scaled_view_.width - 32.0) / sw,
                                std::max(1.0, scaled_view_.height - 32.0) / sh);
    double s = fit * page_zoom;
    // In the reading mode no zoom makes a page wider than the window's view of it.
    if (reading_mode)
        s = std::min(s, std::max(1.0, double(scaled_view_.width)) / sw);
    const int w = std::max(1, int(sw * s));
    const int h = std::max(1, int(sh * s));
    // A page wider than its view starts at the view's left edge and pans from there.
    const int x = w > page_view_rect.w ? page_view_rect.x : page_view_rect.center_x() - w / 2;
    rect = {x, page_view_rect.y, w, h};
}

const Image& TheoryScreen::_current_page_image() {
    _place_page(page_index);
    PlacedImage& page = scaled_pages.at(std::size_t(page_index));
    if (page.image.empty()) {
        // Only the page on show keeps its scaled image.
        if (scaled_image_page_ >= 0 && scaled_image_page_ < int(scaled_pages.size()))
            scaled_pages[std::size_t(scaled_image_page_)].image = Image();
        page.image = _rendered_page(page_index).scaled({page.rect.w, page.rect.h});
        scaled_image_page_ = page_index;
        _keep_pages_near(page_index);
    }
    return page.image;
}

void TheoryScreen::_update_scroll_limits() {
    if (scaled_pages.empty()) {
        page_scroll = 0;
        page_scroll_limit = 0;
        page_pan = 0;
        page_pan_limit = 0;
        return;
    }
    _place_page(page_index);
    page_scroll_limit = std::max(0, scaled_pages[page_index].rect.h - page_view_rect.h);
    page_scroll = std::min(page_scroll, page_scroll_limit);
    page_pan_limit = std::max(0, scaled_pages[page_index].rect.w - page_view_rect.w);
    page_pan = std::clamp(page_pan, 0, page_pan_limit);
}

void TheoryScreen::_build_status_surfaces(int margin_x, int margin_top, int view_height,
                                          int content_width) {
    status_surfaces.clear();
    if (status_lines.empty())
        return;
    const int n = int(status_lines.size());
    const int line_height = body_font->line_height();
    const int spacing = std::max(6, int(line_height * 0.25));
    const int total = n * line_height + (n - 1) * spacing;
    int y = margin_top + std::max(0, (view_height - total) / 2);
    const int centre = margin_x + content_width / 2;
    for (const std::string& line : status_lines) {
        Image image = body_font->render(line, MESSAGE_TEXT);
        const IntRect rect{centre - image.width() / 2, y, image.width(), image.height()};
        status_surfaces.push_back({std::move(image), rect});
        y += line_height + spacing;
    }
}

void TheoryScreen::_build_buttons(int W, int H) {
    const int height = std::max(60, int(H * 0.09));
    const int nav_width = std::max(110, int(W * 0.1));
    const int menu_width = std::max(280, int(W * 0.3));
    const int bottom_margin = std::max(40, int(H * 0.05));
    const int y = H - bottom_margin - height;
    const int font_size = std::max(24, int(height * 0.45));

    prev_button.emplace(
        app, "<", Point{content_rect.x, y}, Size{nav_width, height}, [this] { last_page(); },
        nav_button_options(font_size));
    next_button.emplace(
        app, ">", Point{content_rect.right() - nav_width, y}, Size{nav_width, height},
        [this] { next_page(); }, nav_button_options(font_size));

    const int left_limit = content_rect.x + nav_width + 20;
    const int right_limit = content_rect.right() - nav_width - 20 - menu_width;
    int x = std::max(left_limit, (W - menu_width) / 2);
    if (right_limit >= left_limit)
        x = std::min(x, right_limit);
    menu_button.emplace(
        app, lang->text("btn_menu"), Point{x, y}, Size{menu_width, height}, [this] { to_menu(); },
        ButtonOptions{.font = {"SF Pro Display", "Segoe UI", "Arial"},
                      .fontSize = font_size,
                      .bold = true,
                      .button_color = ACCENT,
                      .text_color = {255, 255, 255},
                      .border_radius = 18,
                      .shadow_offset = 9,
                      .shadow_color = {64, 99, 255, 110}});
}

void TheoryScreen::_build_zoom_slider(int W) {
    (void)W;
    const int x = page_view_rect.right() + slider_panel_gap;
    const int y = page_view_rect.y;
    const double fraction =
        std::clamp((page_zoom - MIN_PAGE_ZOOM) / (MAX_PAGE_ZOOM - MIN_PAGE_ZOOM), 0.0, 1.0);
    zoom_slider = std::make_unique<ParamSlider>(
        app, lang->text("theory_zoom_slider"),
        IntRect{x, y, slider_panel_width, slider_panel_height}, MIN_PAGE_ZOOM, MAX_PAGE_ZOOM,
        ZOOM_STEP, "page_zoom", 2, fraction,
        SliderOptions{.value_suffix = "×",
                      .padding = 18,
                      .label_size = zoom_label_size_,
                      .value_size = zoom_value_size_,
                      .track_height = zoom_track_height_,
                      .decimal_mark = lang->lang() == "rus" ? ',' : '.'});
    zoom_slider->set_value(page_zoom);
    _slider_dragging = false;
}

void TheoryScreen::_update_page_label() {
    page_label_surface = Image();
    page_label_rect.reset();
    page_entry_rect = {};
    if (page_sizes.empty())
        return;
    const std::string prefix = lang->lang() == "rus" ? "Страница " : "Page ";
    std::string total = "/";
    total += std::to_string(page_sizes.size());
    if (page_entry_active) {
        page_label_surface = _page_entry_image(prefix, total);
    } else {
        // At either end the label says so, as the arrow buttons keep their look.
        std::string end;
        if (page_sizes.size() > 1 && page_index == 0)
            end = _page_end_note(false);
        else if (page_sizes.size() > 1 && page_index + 1 == int(page_sizes.size()))
            end = _page_end_note(true);
        page_label_surface =
            label_font->render(prefix + std::to_string(page_index + 1) + total + end, PAGE_LABEL);
    }
    const int w = page_label_surface.width();
    const int h = page_label_surface.height();
    // Inside the card, centred in the strip below the page view, so that it never crosses the
    // card's edge nor comes near the buttons below the card.
    const int strip = content_rect.bottom() - page_view_rect.bottom();
    page_label_rect =
        IntRect{content_rect.center_x() - w / 2, page_view_rect.bottom() + (strip - h) / 2, w, h};
    if (page_entry_active)
        page_entry_rect = page_entry_rect.moved(page_label_rect->x, page_label_rect->y);
}

// "Page [12|]/48": the typed digits in a field as wide as the document's longest page number,
// with a caret after them. The field's place in the image is left in page_entry_rect.
Image TheoryScreen::_page_entry_image(const std::string& prefix, const std::string& total) {
    const Font& font = *label_font;
    const int digits = int(std::to_string(page_sizes.size()).size());
    const int pad = std::max(4, font.pixel_size() / 4);
    const int caret = std::max(2, font.pixel_size() / 12);
    const int field_w = font.text_width(std::string(std::size_t(digits), '0')) + 2 * pad + caret;
    const int line = font.line_height();
    const int field_h = line + 2 * std::max(2, pad / 2);
    const int prefix_w = font.text_width(prefix);
    const int gap = std::max(2, pad / 2);
    Image image(prefix_w + field_w + gap + font.text_width(total), field_h);
    Painter painter(image);
    const int text_y = (field_h - line) / 2;
    painter.blit(font.render(prefix, PAGE_LABEL), {0, text_y});
    const IntRect field{prefix_w, 0, field_w, field_h};
    painter.fill_rounded_rect(field, {255, 255, 255}, 6);
    painter.draw_rounded_rect(field, ACCENT, 6, 2);
    int caret_x = field.x + pad;
    if (!page_entry_text.empty()) {
        const Image typed = font.render(page_entry_text, MESSAGE_TEXT);
        painter.blit(typed, {caret_x, text_y});
        caret_x += typed.width();
    }
    painter.fill_rect({caret_x, text_y + line / 8, caret, line - line / 4}, ACCENT);
    painter.blit(font.render(total, PAGE_LABEL), {field.right() + gap, text_y});
    page_entry_rect = field;
    return image;
}

// ---- Drawing -------------------------------------------------------------------

void TheoryScreen::_update_screen() {
    _ensure_loaded();
    const Image* page = nullptr;
    if (!scaled_pages.empty()) {
        try {
            page = &_current_page_image();
        } catch (const PdfError& failure) {
            _show_render_failure(failure.what());
        }
    }
    {
        Painter painter(screen);
        if (reading_mode) {
            painter.fill({255, 255, 255});
            const IntRect strip{0, page_view_rect.bottom(), content_rect.w,
                                content_rect.bottom() - page_view_rect.bottom()};
            painter.fill_rect(strip, BACKGROUND);
            painter.fill_rect({strip.x, strip.y, strip.w, 1}, {215, 220, 235});
        } else {
            painter.fill(BACKGROUND);
            draw_card(painter, content_rect, CARD_STYLE);
        }
        if (page) {
            const IntRect& rect = scaled_pages[std::size_t(page_index)].rect;
            {
                Painter::ClipSaver clip(painter, page_view_rect);
                painter.blit(*page, {rect.x - page_pan, rect.y - page_scroll});
                // The link under the pointer is tinted, so that it reads as one.
                if (hovered_link >= 0 && links_page_ == page_index &&
                    hovered_link < int(links_.size()))
                    painter.fill_rounded_rect(_link_rect(links_[std::size_t(hovered_link)]),
                                              LINK_TINT, 3);
            }
            if (page_scroll_limit > 0 && !contents_open)
                draw_scroll_bar(painter, _scroll_bar());
            if (page_pan_limit > 0 && !contents_open)
                draw_scroll_bar(painter, _pan_bar());
        } else {
            for (const PlacedImage& line : status_surfaces)
                painter.blit(line.image, {line.rect.x, line.rect.y});
        }
    }
    if (!reading_mode) {
        ParamMap unused;
        zoom_slider->draw_check(unused);
        prev_button->draw_button();
        menu_button->draw_button();
        next_button->draw_button();
    }
    if (contents_button)
        contents_button->draw_button();
    if (reading_button)
        reading_button->draw_button();
    {
        Painter painter(screen);
        if (page_label_rect)
            painter.blit(page_label_surface, {page_label_rect->x, page_label_rect->y});
        _draw_contents(painter);
        _draw_tooltip(painter);
    }
    if (layout_report)
        report_layout(*layout_report);
}

void TheoryScreen::report_layout(LayoutReport& report) const {
    const int card = report.area(reading_mode ? "reading page" : "page card", content_rect);
    if (!reading_mode)
        report.outline(card, card_corner_radius(CARD_STYLE, app.window_size),
                       card_outline_width(app.window_size));
    if (!scaled_pages.empty()) {
        // Under the open contents the page's scroll bars step back with the page.
        report.clip_area("page view", page_view_rect, card,
                         page_scroll_limit > 0 || page_pan_limit > 0);
        if (page_scroll_limit > 0 && !contents_open)
            report.control("scroll bar", scroll_track, card);
        if (page_pan_limit > 0 && !contents_open)
            report.control("horizontal scroll bar", pan_track, card);
    }
    for (std::size_t i = 0; i < status_surfaces.size(); ++i)
        report.text("message line " + std::to_string(i + 1), status_surfaces[i].rect, card,
                    body_font->pixel_size());
    if (page_label_rect) {
        const int label =
            report.text("page label", *page_label_rect, card, label_font->pixel_size());
        if (page_entry_active)
            report.control("typed page number", page_entry_rect, label);
    }
    if (reading_button)
        reading_button->report_layout(report, "reading mode button", card);
    if (!reading_mode) {
        zoom_slider->report_layout(report, "zoom slider", card);
        prev_button->report_layout(report, "previous page button");
        menu_button->report_layout(report, "menu button");
        next_button->report_layout(report, "next page button");
    }
    _report_contents(report, card);
}

}  // namespace kelvarium
