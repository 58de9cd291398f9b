#include "lab/output.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "lab/figures.h"
#include "lab/options.h"
#include "platform/files.h"

namespace kelvarium::lab {

namespace fs = std::filesystem;

void prepare_output(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw BadArgument("cannot create output folder " + path_to_utf8(folder) + ": " +
                          ec.message());
    if (!fs::is_directory(folder, ec))
        throw BadArgument("output folder " + path_to_utf8(folder) + " is not a folder");
    const fs::path probe = folder / ".kelvarium-lab-probe";
    {
        std::ofstream out(probe);
        out << "probe";
        if (!out.good()) {
            fs::remove(probe, ec);
            throw BadArgument("cannot write to output folder " + path_to_utf8(folder));
        }
    }
    fs::remove(probe, ec);
}

Record::Record(const fs::path& folder, const std::vector<std::string>& command,
               const ExperimentSettings& settings, const std::string& shard)
    : folder_(folder) {
    remove_previous_results(folder_);
    manifest_.command = command;
    manifest_.seed = settings.seed;
    manifest_.integrator = integrator_name(settings.integrator);
    manifest_.shard = shard;
    manifest_.started = utc_now();
    write_manifest(folder_, manifest_);
}

void Record::wrote(std::initializer_list<const char*> names) {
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

void Record::end(const char* status) {
    manifest_.status = status;
    manifest_.ended = utc_now();
    write_manifest(folder_, manifest_);
}

std::string error_text(const std::exception& e) {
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

void report_missing_devices(const fs::path& folder) {
#ifdef _WIN32
    std::fprintf(stderr,
                 "Error: no figures drawn: the Windows build of kelvarium-lab draws no figures; "
                 "they need the Linux build. The tables are in %s.\n",
                 path_to_utf8(folder).c_str());
#else
    std::fprintf(stderr,
                 "Error: no figures drawn: PLplot has no SVG and PNG devices; install the package "
                 "%s. The tables are in %s.\n",
                 FIGURE_DEVICES_PACKAGE, path_to_utf8(folder).c_str());
#endif
}

}  // namespace kelvarium::lab
