/*
 * Turns numbers into the demo screen's texts: a two-decimal flux format with space-grouped
 * thousands, and a filler for brace templates. fill_heat_template scans the pattern once and hands
 * each field to fill_field. fill_field splits off the name and parses the specification with
 * parse_spec. It then sends the value to format_number, or, for a "_display" name, the flux text
 * to format_text. Both formatters end in pad, which widens the result to the requested width
 * counted in code points. A failure at any stage becomes an empty optional that travels back up to
 * the template.
 */
#include "screens/demo_screen_text.h"

#include "platform/numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kelvarium {

namespace {

// Separates the integer digits of `digits` (no sign) in groups of three.
std::string group_thousands(const std::string& digits, char separator) {
    const std::size_t point = digits.find('.');
    const std::size_t end = point == std::string::npos ? digits.size() : point;
    std::string out;
    for (std::size_t i = 0; i < end; ++i) {
        // A separator goes before digit i when the digits from i to the end number a multiple of
        // three: for "1234567.89" end is 7, so separators land before i = 1 and i = 4, giving "1
        // 234 567.89".
        if (i > 0 && (end - i) % 3 == 0)
            out += separator;
        out += digits[i];
    }
    out.append(digits, end, std::string::npos);
    return out;
}

std::string fixed(double value, int decimals) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// The shortest text that reads back as the same double, with ".0" on whole numbers.
std::string shortest(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    // Tries 1 to 17 significant digits and stops at the first that parses back to the same value;
    // 17 digits always round-trip a double. For example, 0.1 stops at precision 1 with "0.1".
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    std::string text = buffer;
    // A whole number printed without point or exponent, such as "5", becomes "5.0".
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

std::size_t utf8_length(std::string_view text) {
    std::size_t n = 0;
    // Counts code points by skipping continuation bytes (10xxxxxx), so a two-byte character counts
    // once; pad measures widths with this.
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// A format specification: [[fill]align][sign][#][0][width][,|_][.precision][type].
struct Spec {
    std::string fill = " ";
    char align = 0;
    char sign = 0;
    bool alternate = false;
    bool zero = false;
    std::size_t width = 0;
    char grouping = 0;
    // -1 when no precision was given; format_number then uses 6, or the shortest round-trip text
    // when there is no type either.
    int precision = -1;
    char type = 0;
};

// Caps the precision, so even the largest double printed with %.60f, about 370 characters, fits
// the 512-byte buffers.
constexpr std::size_t MAX_PRECISION = 60;

bool is_align(char c) {
    return c == '<' || c == '>' || c == '^' || c == '=';
}

std::optional<Spec> parse_spec(std::string_view text) {
    Spec spec;
    std::size_t i = 0;
    // The fill may be any one character, in UTF-8.
    std::size_t first = 0;
    if (!text.empty()) {
        first = 1;
        // first ends after the first character's lead byte and its continuation bytes, so a
        // multi-byte fill is taken whole.
        while (first < text.size() && (static_cast<unsigned char>(text[first]) & 0xC0) == 0x80)
            ++first;
    }
    // The first character is a fill only when an align follows it: "*^10" gives fill "*", align
    // '^' and width 10, while "<5" falls to the next branch and keeps the space fill.
    if (first < text.size() && is_align(text[first])) {
        spec.fill = std::string(text.substr(0, first));
        spec.align = text[first];
        i = first + 1;
    } else if (!text.empty() && is_align(text[0])) {
        spec.align = text[0];
        i = 1;
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-' || text[i] == ' '))
        spec.sign = text[i++];
    if (i < text.size() && text[i] == '#') {
        spec.alternate = true;
        ++i;
    }
    if (i < text.size() && text[i] == '0') {
        spec.zero = true;
        ++i;
    }
    // Reads at most four digits, so widths stop at 9999; a fifth digit is left over, read as the
    // type and then rejected by both formatters. Returns whether any digit was read.
    const auto read_number = [&](std::size_t& out) {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4)
            out = out * 10 + std::size_t(text[i++] - '0');
        return i > start;
    };
    read_number(spec.width);
    if (i < text.size() && (text[i] == ',' || text[i] == '_'))
        spec.grouping = text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        std::size_t precision = 0;
        if (!read_number(precision))
            return std::nullopt;
        // Longer than any double has digits: not a specification a text needs.
        if (precision > MAX_PRECISION)
            return std::nullopt;
        spec.precision = static_cast<int>(precision);
    }
    if (i < text.size())
        spec.type = text[i++];
    if (i != text.size())
        return std::nullopt;
    return spec;
}

std::string pad(const std::string& body, const Spec& spec, char default_align,
                std::size_t sign_length) {
    // A body already at or above the width comes back as it is; widths never truncate.
    const std::size_t length = utf8_length(body);
    if (length >= spec.width)
        return body;
    const std::size_t missing = spec.width - length;
    const auto fill = [&](std::size_t n) {
        std::string out;
        for (std::size_t k = 0; k < n; ++k)
            out += spec.fill;
        return out;
    };
    switch (spec.align ? spec.align : default_align) {
        case '<':
            return body + fill(missing);
        case '^':
            // Centring puts the odd fill on the right: 5 missing gives 2 before and 3 after.
            return fill(missing / 2) + body + fill(missing - missing / 2);
        case '=':
            // '=' pads between the sign and the digits: "-3.5" at width 6 with fill '0' becomes
            // "-003.5".
            return body.substr(0, sign_length) + fill(missing) + body.substr(sign_length);
        default:
            return fill(missing) + body;
    }
}

std::optional<std::string> format_number(double value, const Spec& given) {
    Spec spec = given;
    // The '0' flag without an explicit align means zero padding after the sign, as '=' with fill
    // '0'.
    if (spec.zero && !spec.align) {
        spec.fill.assign(1, '0');
        spec.align = '=';
    }
    std::string digits;
    // The sign is kept apart so that grouping and '=' padding work on the magnitude only; -0.0
    // keeps its minus, a NaN never gets one.
    const bool negative = std::signbit(value) && !std::isnan(value);
    const double magnitude = std::fabs(value);
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    char buffer[512];
    switch (spec.type) {
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': {
            std::string format = spec.alternate ? "%#.*" : "%.*";
            format += spec.type;
            std::snprintf(buffer, sizeof buffer, format.c_str(), precision, magnitude);
            digits = buffer;
            break;
        }
        case '%':
            // Percent multiplies by 100 in fixed notation: 0.125 with precision 1 gives "12.5%".
            digits = fixed(magnitude * 100.0, precision) + "%";
            break;
        case 0:
            if (spec.precision < 0) {
                digits = shortest(magnitude);
            } else {
                std::snprintf(buffer, sizeof buffer, "%.*g", std::max(1, precision), magnitude);
                digits = buffer;
            }
            break;
        default:
            return std::nullopt;
    }
    if (!std::isfinite(value)) {
        // Non-finite values replace whatever printf gave and are never grouped; the uppercase
        // types give "NAN" and "INF".
        digits = std::isnan(value) ? "nan" : "inf";
        if (spec.type == 'F' || spec.type == 'E' || spec.type == 'G') {
            for (char& c : digits)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    } else if (spec.grouping) {
        // Only the part before an exponent or '%' is grouped: 12.345 with ",.1%" becomes "1234.5%"
        // and then "1,234.5%".
        const std::size_t exponent = digits.find_first_of("eE%");
        digits = group_thousands(digits.substr(0, exponent), spec.grouping) +
                 (exponent == std::string::npos ? "" : digits.substr(exponent));
    }
    std::string sign;
    // A '-' flag adds nothing, since negatives always get their minus; '+' and ' ' mark values
    // that are not negative.
    if (negative)
        sign = "-";
    else if (spec.sign == '+')
        sign = "+";
    else if (spec.sign == ' ')
        sign = " ";
    return pad(sign + digits, spec, '>', sign.size());
}

std::optional<std::string> format_text(const std::string& text, const Spec& spec) {
    // Text accepts only fill, an align other than '=', '0', width, precision and type 's'; any
    // other part rejects the field.
    if (spec.sign || spec.alternate || spec.grouping || spec.align == '=' ||
        (spec.type && spec.type != 's'))
        return std::nullopt;
    std::string body = text;
    if (spec.precision >= 0) {
        // Keeps the first `precision` characters.
        std::size_t kept = 0, at = 0;
        while (at < body.size() && kept < std::size_t(spec.precision)) {
            // Steps over a lead byte and its continuation bytes per character, so truncation never
            // splits a UTF-8 sequence: "1 234.50" with precision 3 keeps "1 2".
            ++at;
            while (at < body.size() && (static_cast<unsigned char>(body[at]) & 0xC0) == 0x80)
                ++at;
            ++kept;
        }
        body.resize(at);
    }
    Spec padded = spec;
    // For text, the '0' flag left-aligns and pads with zeros: "ab" with "05" becomes "ab000".
    if (spec.zero && !spec.align) {
        padded.fill.assign(1, '0');
        padded.align = '<';
    }
    return pad(body, padded, '<', 0);
}

std::optional<std::string> fill_field(std::string_view field,
                                      const std::map<std::string, double>& values) {
    // The name ends at the first colon; with no colon the specification is empty and parses to all
    // defaults.
    const std::size_t colon = field.find(':');
    const std::string name(field.substr(0, colon));
    const std::string_view spec_text =
        colon == std::string_view::npos ? std::string_view() : field.substr(colon + 1);
    const std::optional<Spec> spec = parse_spec(spec_text);
    if (!spec)
        return std::nullopt;
    constexpr std::string_view DISPLAY = "_display";
    // "flux_display" looks up "flux" and formats its flux text as a string; a bare "_display" is
    // not longer than the suffix and is looked up as it stands.
    if (name.size() > DISPLAY.size() && name.ends_with(DISPLAY)) {
        const auto it = values.find(name.substr(0, name.size() - DISPLAY.size()));
        if (it == values.end())
            return std::nullopt;
        return format_text(format_flux_number(it->second), *spec);
    }
    const auto it = values.find(name);
    if (it == values.end())
        return std::nullopt;
    return format_number(it->second, *spec);
}

}  // namespace

std::string format_flux_number(double value) {
    if (!std::isfinite(value))
        value = 0.0;
    std::string text = fixed(value, 2);
    // Values just below zero, such as -0.001, round to "-0.00", which is shown unsigned.
    if (text == "-0.00")
        text = "0.00";
    // The minus is taken off before grouping and put back after, so -1234567.891 gives "-1 234
    // 567.89".
    const bool negative = text.front() == '-';
    std::string grouped = group_thousands(text.substr(negative ? 1 : 0), ' ');
    if (negative)
        grouped.insert(grouped.begin(), '-');
    return grouped;
}

std::string fill_heat_template(const std::string& pattern,
                               const std::map<std::string, double>& values, char decimal_mark) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '{') {
            // Doubled braces are checked before a field opens, so "{{x}}" yields the literal
            // "{x}".
            if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
                out += '{';
                i += 2;
                continue;
            }
            // The field runs to the first '}', so a specification cannot use '}' as its fill, and
            // a '{' inside the field means the braces are unbalanced.
            const std::size_t close = pattern.find('}', i + 1);
            if (close == std::string::npos)
                return pattern;
            const std::string_view field(pattern.data() + i + 1, close - i - 1);
            if (field.find('{') != std::string_view::npos)
                return pattern;
            const std::optional<std::string> filled = fill_field(field, values);
            if (!filled)
                return pattern;
            out += with_decimal_mark(*filled, decimal_mark);
            i = close + 1;
        } else if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            return pattern;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string replace_all(std::string text, std::string_view key, std::string_view value) {
    // The search resumes just past the inserted value, so text the value brings in is not matched
    // again: replacing "{n}" by "{n}{n}" doubles each occurrence once and stops.
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

}  // namespace kelvarium
