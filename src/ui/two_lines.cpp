/*
 * Tries every space as the break point, measures both halves in the font, and keeps the split
 * whose wider half is narrowest.
 */
#include "ui/two_lines.h"

#include <algorithm>

namespace kelvarium {

std::optional<std::pair<std::string, std::string>> split_in_two_lines(const Font& font,
                                                                      const std::string& text) {
    std::optional<std::pair<std::string, std::string>> best;
    int best_width = 0;
    // Each search resumes one past the previous space, so every space is a candidate, including
    // runs of spaces.
    for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        std::string first = text.substr(0, at);
        std::string second = text.substr(at + 1);
        const int width = std::max(font.text_width(first), font.text_width(second));
        if (!best || width < best_width) {
            best = std::make_pair(std::move(first), std::move(second));
            best_width = width;
        }
    }
    return best;
}

}  // namespace kelvarium
