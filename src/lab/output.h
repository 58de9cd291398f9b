// The output folder of a command: proved writable before anything runs, emptied of the previous
// command's files, and its manifest kept up to date as files are written (see manifest.h); and
// the words for what went wrong with a file.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "lab/experiment.h"
#include "lab/manifest.h"

namespace kelvarium::lab {

// Creates the folder and proves it writable, so that a run never ends without its files. Throws
// BadArgument.
void prepare_output(const std::filesystem::path& folder);

// The manifest of a command writing into `folder`: the files of the folder's previous command
// go first, and every file is listed as soon as it is written, so that even a command that dies
// leaves a record of what is its own. A command that fails ends its record as "failed" with the
// reason; a second Ctrl-C, which ends the program at once, still ends it as "interrupted".
class Record {
  public:
    Record(const std::filesystem::path& folder, const std::vector<std::string>& command,
           const ExperimentSettings& settings, const std::string& shard = "");
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    void wrote(std::initializer_list<const char*> names);
    void end(const char* status, const std::string& error = "");
    // Ends the record as "failed" with the reason, unless it has ended; never throws, since it
    // runs while an error is on its way to the user.
    void fail(const std::string& error) noexcept;

  private:
    std::filesystem::path folder_;
    Manifest manifest_;
    bool ended_ = false;
    std::mutex mutex_;
};

// Runs `work`, the rest of a command that keeps `record`: what it throws ends the record as
// failed before it goes on to the user.
int recorded(Record& record, const std::function<int()>& work);

// "<file>: <reason>" for a failed file operation, the message itself for anything else.
std::string error_text(const std::exception& e);

// Said when the tables are written and the figures cannot be.
std::string missing_devices_text();
void report_missing_devices(const std::filesystem::path& folder);

}  // namespace kelvarium::lab
