// JSON as the program reads and writes it: objects keep their member order,
// files are written pretty-printed with two spaces and unescaped UTF-8.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace kelvarium {

using Json = nlohmann::ordered_json;

// Parses a whole UTF-8 file (read_text_file). Throws
// std::filesystem::filesystem_error when the file cannot be read and
// DataFileError when it is not a regular file, too large or not valid JSON.
Json read_json_file(const std::filesystem::path& file);
// Like read_json_file, and the top level must be an object.
Json read_json_object_file(const std::filesystem::path& file);

// Two-space indentation, one member per line, non-ASCII text as itself,
// integers as integers and reals in their shortest exact form; no final newline.
std::string dump_pretty(const Json& value);

// The one conversion of a JSON value to a real number: numbers as they are,
// booleans as 0 or 1, texts that read as a number; anything else is nullopt.
std::optional<double> json_to_number(const Json& value);

}  // namespace kelvarium
