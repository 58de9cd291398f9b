/*
 * Reports progress by simulated time. Each point's planned time adds to total_, and update sums
 * the full time of points marked finished with the capped time reported for the rest. update then
 * either prints a plain line at each new tenth, or redraws one terminal line using ANSI erase
 * codes. point_finished marks a point and prints its message on a cleared line; finish clears the
 * line before other output.
 */
#include "lab/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace kelvarium::lab {

namespace {
constexpr int BAR_WIDTH = 28;
}

Progress::Mode Progress::mode_for(bool quiet, std::FILE* out) {
    if (quiet)
        return Mode::quiet;
    // The terminal mode is chosen only when the stream's descriptor is a terminal; a pipe or file
    // gets plain lines.
    return isatty(fileno(out)) ? Mode::terminal : Mode::plain;
}

Progress::Progress(Mode mode, std::vector<double> per_point, std::FILE* out)
    : mode_(mode),
      per_point_(std::move(per_point)),
      finished_(per_point_.size(), false),
      out_(out) {
    // When the total is zero, update prints nothing.
    for (const double t : per_point_)
        total_ += t;
}

std::string Progress::eta(double fraction) const {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (fraction <= 0.01 || elapsed < 0.5)
        return "--:--";
    // Linear extrapolation, elapsed·(1 − f)/f: 30 s at 25% gives 90 s, printed "1:30"; from one
    // hour up it becomes h:mm:ss, e.g. 3725 s is "1:02:05".
    const long left = std::lround(elapsed * (1.0 - fraction) / fraction);
    char text[32];
    if (left >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", left / 3600, left / 60 % 60, left % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", left / 60, left % 60);
    return text;
}

void Progress::update(const std::vector<double>& simulated) {
    if (mode_ == Mode::quiet || total_ <= 0.0)
        return;
    double done = 0.0;
    int finished = 0;
    int current = -1;
    for (std::size_t i = 0; i < per_point_.size(); ++i) {
        if (finished_[i]) {
            done += per_point_[i];
            ++finished;
        } else {
            // An unfinished point counts its reported time capped at its plan, or 0 when no entry
            // exists. `current` is the first unfinished point with any progress.
            const double t = i < simulated.size() ? std::min(simulated[i], per_point_[i]) : 0.0;
            done += t;
            if (t > 0.0 && current < 0)
                current = static_cast<int>(i);
        }
    }
    const double fraction = std::clamp(done / total_, 0.0, 1.0);
    const int points = static_cast<int>(per_point_.size());
    if (mode_ == Mode::plain) {
        // The plain mode prints only when a tenth above the last one is reached, so 0% and 100%
        // never print: a fraction of 0.37 prints "30% done" once.
        const int tenth = static_cast<int>(fraction * 10.0);
        if (tenth <= last_plain_tenth_ || tenth >= 10)
            return;
        last_plain_tenth_ = tenth;
        // A single experiment has no points to count.
        if (points == 1)
            std::fprintf(out_, "%d%% done, about %s left\n", tenth * 10, eta(fraction).c_str());
        else
            std::fprintf(out_, "%d%% done, %d of %d points finished, about %s left\n", tenth * 10,
                         finished, points, eta(fraction).c_str());
        std::fflush(out_);
        return;
    }
    // filled = fraction·28, so half done shows 14 '#' and 14 '.'; "\r\033[K" returns to the line
    // start and erases it before the redraw.
    const int filled = static_cast<int>(fraction * BAR_WIDTH);
    std::string bar(filled, '#');
    bar.append(BAR_WIDTH - filled, '.');
    char where[96] = "";
    if (current >= 0)
        std::snprintf(where, sizeof where, "  point %d/%d  t = %.1f of %.1f", current + 1, points,
                      std::min(simulated[current], per_point_[current]), per_point_[current]);
    std::fprintf(out_, "\r\033[K[%s] %3d%%%s  %s left", bar.c_str(),
                 static_cast<int>(fraction * 100.0), where, eta(fraction).c_str());
    std::fflush(out_);
    line_shown_ = true;
}

void Progress::point_finished(int index, const std::string& what) {
    // An out-of-range index marks nothing but still prints its message.
    if (index >= 0 && std::size_t(index) < finished_.size())
        finished_[index] = true;
    if (mode_ == Mode::quiet || what.empty())
        return;
    clear_line();
    std::fprintf(out_, "%s\n", what.c_str());
    std::fflush(out_);
}

void Progress::finish() {
    clear_line();
}

void Progress::clear_line() {
    if (mode_ == Mode::terminal && line_shown_) {
        std::fprintf(out_, "\r\033[K");
        std::fflush(out_);
        line_shown_ = false;
    }
}

}  // namespace kelvarium::lab
