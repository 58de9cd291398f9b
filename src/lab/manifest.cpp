/*
 * Writes a Manifest to manifest.json, reads it back, and clears a folder's previous results by the
 * manifest found there. Writing stamps the program name and this build's version, and reading
 * refuses a file whose program entry differs. Removal first reads the manifest, then deletes only
 * the plain names it lists, and deletes the manifest last.
 */
#include "lab/manifest.h"

#include <ctime>
#include <stdexcept>

#include "platform/files.h"
#include "platform/json.h"

#ifndef KELVARIUM_VERSION
#error "KELVARIUM_VERSION is set by the build, from the project's version"
#endif

namespace kelvarium::lab {

namespace fs = std::filesystem;

namespace {

constexpr const char* PROGRAM = "kelvarium-lab";

// A name the manifest may list: one file in the folder itself, never a path elsewhere.
bool plain_name(const std::string& name) {
    // The manifest's own name is refused, so the listed-files loop never removes it; it goes
    // separately once that loop is done.
    return !name.empty() && name != "." && name != ".." && name != MANIFEST_FILE &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

std::string program_version() {
    return KELVARIUM_VERSION;
}

std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The format yields 20 characters for a four-digit year, well within the 32-byte buffer.
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

void write_manifest(const fs::path& folder, const Manifest& m) {
    Json json = Json::object();
    json["program"] = PROGRAM;
    // The version written is this build's, not m.version, so a manifest that is read and then
    // written again is restamped.
    json["version"] = KELVARIUM_VERSION;
    json["command"] = m.command;
    json["seed"] = m.seed;
    json["integrator"] = m.integrator;
    json["started"] = m.started;
    // An empty end time becomes JSON null, which read_manifest turns back into an empty string.
    json["ended"] = m.ended.empty() ? Json(nullptr) : Json(m.ended);
    json["status"] = m.status;
    if (!m.error.empty())
        json["error"] = m.error;
    json["files"] = m.files;
    if (!m.shard.empty())
        json["shard"] = m.shard;
    replace_file(folder / MANIFEST_FILE, dump_pretty(json) + "\n");
}

Manifest read_manifest(const fs::path& folder) {
    const Json json = read_json_object_file(folder / MANIFEST_FILE);
    // A missing or non-matching program entry reads as empty and is refused before any field is
    // parsed.
    if (json.value("program", "") != PROGRAM)
        throw std::runtime_error(path_to_utf8(folder / MANIFEST_FILE) + " is not " + PROGRAM +
                                 "'s");
    Manifest m;
    try {
        m.command = json.at("command").get<std::vector<std::string>>();
        m.seed = json.at("seed").get<std::uint64_t>();
        m.integrator = json.at("integrator").get<std::string>();
        m.started = json.at("started").get<std::string>();
        m.ended = json.at("ended").is_null() ? "" : json.at("ended").get<std::string>();
        m.status = json.at("status").get<std::string>();
        m.files = json.at("files").get<std::vector<std::string>>();
        m.version = json.at("version").get<std::string>();
        m.shard = json.value("shard", "");
        m.error = json.value("error", "");
    } catch (const Json::exception& e) {
        throw std::runtime_error(path_to_utf8(folder / MANIFEST_FILE) + ": " + e.what());
    }
    return m;
}

std::vector<std::string> remove_previous_results(const fs::path& folder) {
    std::vector<std::string> removed;
    Manifest previous;
    try {
        previous = read_manifest(folder);
    } catch (const std::exception&) {
        return removed;
    }
    for (const std::string& name : previous.files) {
        std::error_code ec;
        const fs::path file = folder / name;
        // symlink_status does not follow links, so a listed link, a folder or a name already gone
        // is skipped. Only names actually removed are returned.
        if (plain_name(name) && fs::is_regular_file(fs::symlink_status(file, ec)) &&
            fs::remove(file, ec))
            removed.push_back(name);
    }
    std::error_code ec;
    // The manifest goes even when some listed files stayed; an error here is ignored.
    fs::remove(folder / MANIFEST_FILE, ec);
    return removed;
}

}  // namespace kelvarium::lab
