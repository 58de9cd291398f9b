// What every fuzz target shares: a scratch folder of its own that stands in for
// the user's configuration folder, and a quick way to put the fuzzer's bytes
// into a file there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kelvarium::fuzz {

// The scratch folder, made on first use (in memory when /dev/shm exists, so
// that the writers' fsync costs nothing) and named by XDG_CONFIG_HOME from then
// on; removed when the process ends.
const std::filesystem::path& scratch();

// Replaces `file` by the given bytes (no fsync: this is not the code under test).
void put_file(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size);
void put_file(const std::filesystem::path& file, const std::string& text);

// Ends the process with a message; libFuzzer then keeps the input as a crash.
[[noreturn]] void fail(const std::string& what);

}  // namespace kelvarium::fuzz
