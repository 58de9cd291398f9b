// The output folder of a command: proved writable before anything runs, emptied of the previous
// command's files, and its manifest kept up to date as files are written (see manifest.h); and
// the words for what went wrong with a file.
#pragma once

#include <exception>
#include <filesystem>
#include <initializer_list>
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
// leaves a record of what is its own.
class Record {
  public:
    Record(const std::filesystem::path& folder, const std::vector<std::string>& command,
           const ExperimentSettings& settings, const std::string& shard = "");
    void wrote(std::initializer_list<const char*> names);
    void end(const char* status);

  private:
    std::filesystem::path folder_;
    Manifest manifest_;
};

// "<file>: <reason>" for a failed file operation, the message itself for anything else.
std::string error_text(const std::exception& e);

// Said when the tables are written and the figures cannot be.
void report_missing_devices(const std::filesystem::path& folder);

}  // namespace kelvarium::lab
