/*
 * Prepares a command's output folder and keeps its manifest current while the command runs.
 * prepare_output creates the folder and probes it before any work starts; a Record built
 * afterwards calls remove_previous_results, writes a first manifest, and rewrites it whenever
 * wrote adds a new file name and when end or fail closes it. Every manifest write happens under
 * one mutex, and the callback handed to set_last_words takes the same mutex. The ended_ flag stops
 * that callback and fail from overwriting a status already set. recorded ties a command's work to
 * fail, and error_text shortens filesystem messages.
 */
#include "lab/output.h"

#include <algorithm>
#include <cstdio>

#include "lab/background.h"
#include "lab/figures.h"
#include "lab/options.h"
#include "platform/files.h"

namespace kelvarium::lab {

namespace fs = std::filesystem;

void prepare_output(const fs::path& folder) {
    std::error_code ec;
    // The error_code overload turns a failure into a BadArgument instead of a filesystem_error; an
    // existing folder is not an error.
    fs::create_directories(folder, ec);
    if (ec)
        throw BadArgument("cannot create output folder " + path_to_utf8(folder) + ": " +
                          ec.message());
    // The error_code overload of is_directory returns false on error too, so both a non-folder and
    // an unreadable path give this message.
    if (!fs::is_directory(folder, ec))
        throw BadArgument("output folder " + path_to_utf8(folder) + " is not a folder");
    // A file of a name no one else uses, made without following a link: a link placed in the
    // folder never leads the probe elsewhere.
    try {
        // Only filesystem_error becomes a BadArgument; any other exception leaves unchanged.
        check_folder_writable(folder);
    } catch (const fs::filesystem_error& e) {
        throw BadArgument("cannot write to output folder " + path_to_utf8(folder) + ": " +
                          e.code().message());
    }
}

Record::Record(const fs::path& folder, const std::vector<std::string>& command,
               const ExperimentSettings& settings, const std::string& shard)
    : folder_(folder) {
    // Done before the first manifest write, so the manifest written next describes only this
    // command.
    remove_previous_results(folder_);
    manifest_.command = command;
    manifest_.seed = settings.seed;
    manifest_.integrator = integrator_name(settings.integrator);
    manifest_.shard = shard;
    manifest_.started = utc_now();
    write_manifest(folder_, manifest_);
    // The callback captures this; the destructor hands nullptr back, so the callback never
    // outlives the Record, and its lock keeps it from interleaving with wrote, end or fail.
    set_last_words([this] {
        std::lock_guard lock(mutex_);
        if (ended_)
            return;
        manifest_.status = "interrupted";
        manifest_.ended = utc_now();
        write_manifest(folder_, manifest_);
    });
}

Record::~Record() {
    set_last_words(nullptr);
}

// Names already listed are skipped, and the manifest is rewritten only when something was added:
// wrote({"a.csv", "a.csv"}) on an empty list adds one entry and writes once.
void Record::wrote(std::initializer_list<const char*> names) {
    std::lock_guard lock(mutex_);
    bool added = false;
    for (const char* name : names)
        if (std::find(manifest_.files.begin(), manifest_.files.end(), name) ==
            manifest_.files.end()) {
            manifest_.files.push_back(name);
            added = true;
        }
    if (added)
        write_manifest(folder_, manifest_);
}

// end does not check ended_, so a later end overwrites an earlier status; once it has run, fail
// and the interrupt callback do nothing.
void Record::end(const char* status, const std::string& error) {
    std::lock_guard lock(mutex_);
    manifest_.status = status;
    manifest_.error = error;
    manifest_.ended = utc_now();
    ended_ = true;
    write_manifest(folder_, manifest_);
}

void Record::fail(const std::string& error) noexcept {
    std::lock_guard lock(mutex_);
    if (ended_)
        return;
    // Set before the write, so even when the write throws, later calls to fail and the callback
    // stay silent.
    ended_ = true;
    manifest_.status = "failed";
    manifest_.error = error;
    manifest_.ended = utc_now();
    try {
        write_manifest(folder_, manifest_);
    } catch (const std::exception& e) {
        // The disk that refused a file may refuse the record too; the user still hears why.
        std::fprintf(stderr, "Error: %s\n", error_text(e).c_str());
    }
}

// Only std::exception reaches fail; a bare throw rethrows the same object, so the caller sees its
// original type and message.
int recorded(Record& record, const std::function<int()>& work) {
    try {
        return work();
    } catch (const std::exception& e) {
        record.fail(error_text(e));
        throw;
    }
}

std::string error_text(const std::exception& e) {
    // Example: "filesystem error: cannot create directory: Permission denied [out]" loses its
    // prefix, is cut at " [", and becomes "out: cannot create directory: Permission denied".
    if (const auto* file = dynamic_cast<const fs::filesystem_error*>(&e)) {
        std::string what = file->what();
        // The library's text reads "filesystem error: <what>: <reason> [<file>]".
        const std::string prefix = "filesystem error: ";
        if (what.rfind(prefix, 0) == 0)
            what.erase(0, prefix.size());
        const std::size_t bracket = what.find(" [");
        if (bracket != std::string::npos)
            what.erase(bracket);
        return path_to_utf8(file->path1()) + ": " + what;
    }
    return e.what();
}

std::string missing_devices_text() {
#ifdef _WIN32
    return "no figures drawn: the Windows build of kelvarium-lab draws no figures; they need the "
           "Linux build";
#else
    return std::string(
               "no figures drawn: PLplot has no SVG and PNG devices; install the package ") +
           FIGURE_DEVICES_PACKAGE;
#endif
}

void report_missing_devices(const fs::path& folder) {
    std::fprintf(stderr, "Error: %s. The tables are in %s.\n", missing_devices_text().c_str(),
                 path_to_utf8(folder).c_str());
}

}  // namespace kelvarium::lab
