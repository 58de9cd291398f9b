#include "platform/json.h"

#include "platform/files.h"
#include "platform/numbers.h"

namespace kelvarium {

namespace {

// No file the program reads nests more than a few levels; far deeper nesting would only
// exhaust the stack of the recursive copies and writes that follow a read.
constexpr int MAX_JSON_DEPTH = 128;

struct TooDeep {};

}  // namespace

Json read_json_file(const std::filesystem::path& file) {
    const std::string text = read_text_file(file);
    const auto limit_depth = [](int depth, Json::parse_event_t event, Json&) {
        if (depth >= MAX_JSON_DEPTH && (event == Json::parse_event_t::object_start ||
                                        event == Json::parse_event_t::array_start))
            throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(text, limit_depth);
    } catch (const TooDeep&) {
        throw DataFileError(file,
                            "nested more than " + std::to_string(MAX_JSON_DEPTH) + " levels deep");
    } catch (const Json::exception& e) {
        // Syntax errors, and numbers too large for a double.
        std::string what = e.what();
        // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
        if (const auto pos = what.find("] "); pos != std::string::npos)
            what = what.substr(pos + 2);
        throw DataFileError(file, "not valid JSON (" + what + ")");
    }
}

Json read_json_object_file(const std::filesystem::path& file) {
    Json value = read_json_file(file);
    if (!value.is_object())
        throw DataFileError(file, "the top level is not a JSON object");
    return value;
}

std::string dump_pretty(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::optional<double> json_to_number(const Json& value) {
    if (value.is_number())
        return value.get<double>();
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string())
        return parse_number(value.get_ref<const std::string&>());
    return std::nullopt;
}

}  // namespace kelvarium
