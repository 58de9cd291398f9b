// A label that does not fit on one line is broken in two at one of its
// spaces: the one that leaves the wider of the two lines narrowest. Buttons
// and slider cards break their labels this way.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/font.h"

namespace kelvarium {

// The two lines of `text` in `font`; nullopt for a text without spaces. Of
// equally good spaces the first is taken.
std::optional<std::pair<std::string, std::string>> split_in_two_lines(const Font& font,
                                                                      const std::string& text);

}  // namespace kelvarium
