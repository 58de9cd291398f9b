// The demo screen's number texts: the flux number format of the heat line and the graph's axis,
// and the filling of the heat-line template that the language file supplies.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kelvarium {

// Two decimals whatever the magnitude, so that a read-out that changes every frame keeps its
// width, and a space as the thousands separator; "0.00" for a value that is not finite.
std::string format_flux_number(double value);

// Fills the placeholders of `pattern` from `values` (names such as "cumulative"): "{name}" is
// the number, "{name_display}" the number in the flux format, and either may carry a format
// specification after a colon ("{cumulative:.2f}", "{flux_display:>10}"); "{{" and "}}" are
// literal braces. A pattern that cannot be filled (an unknown name, unbalanced braces, a
// specification that does not apply) comes back unchanged. Numbers are written with
// `decimal_mark` (',' in Russian).
std::string fill_heat_template(const std::string& pattern,
                               const std::map<std::string, double>& values,
                               char decimal_mark = '.');

// `text` with every "{name}" style `key` replaced by `value` (a value holding the key is not
// searched again).
std::string replace_all(std::string text, std::string_view key, std::string_view value);

}  // namespace kelvarium
