// The record a command leaves in its output folder (manifest.json): how it was called, with
// which version, seed and integrator, when it started and ended, the files it wrote and whether
// they are complete. A later command in the same folder removes the files this record lists, and
// only those, so old results never mix with new ones and nothing else in the folder is touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvarium::lab {

inline constexpr const char* MANIFEST_FILE = "manifest.json";

struct Manifest {
    std::vector<std::string> command;  // the program's arguments, the program's name first
    std::string version;               // of the program that wrote it; this one's when written
    std::uint64_t seed = 0;
    std::string integrator;
    std::string started;  // UTC, ISO 8601
    std::string ended;    // empty while running
    std::vector<std::string> files;
    // "running" (also what a command that died leaves), "complete", "interrupted" or "failed".
    std::string status = "running";
    // Why a "failed" command failed; empty otherwise.
    std::string error;
    // "K/N" for one shard of a sweep spread over machines, else empty.
    std::string shard;
};

// The program's version, as the manifest records it.
std::string program_version();

// Removes the files that the folder's manifest lists, then the manifest itself. Only plain
// names of files in the folder are taken; a manifest that cannot be read removes nothing.
// Returns the names removed.
std::vector<std::string> remove_previous_results(const std::filesystem::path& folder);

// Writes the manifest into the folder, replacing the file in one step.
void write_manifest(const std::filesystem::path& folder, const Manifest& manifest);

// Reads the folder's manifest; throws std::runtime_error when it is missing or malformed.
Manifest read_manifest(const std::filesystem::path& folder);

// The current time in UTC, as 2026-01-31T12:00:00Z.
std::string utc_now();

}  // namespace kelvarium::lab
