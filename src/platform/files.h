// The file system as the program uses it: whole-file UTF-8 reads and writes,
// replacement of a file in one step, appending, and the places the operating
// system gives a user (home directory) and a program (its own executable).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kelvarium {

// Reads a whole file. Throws std::filesystem::filesystem_error on failure.
std::string read_text_file(const std::filesystem::path& file);

// Replaces `file` by `text` in one step: the text goes to "<file>.tmp" beside
// it, which is then renamed over `file`, so the file is always either its old
// or its new complete content. When `file` is a symbolic link, the file it
// leads to is the one replaced (its temporary file lies beside it) and the
// link stays. Creates missing parent folders. Throws
// std::filesystem::filesystem_error on failure (the old file stays).
void write_file_atomic(const std::filesystem::path& file, const std::string& text);

// The file that `file` leads to through any number of symbolic links (a
// relative link is taken from the link's own folder); `file` itself when it
// is no link. The last target need not exist. Throws
// std::filesystem::filesystem_error for a loop of links.
std::filesystem::path resolve_links(const std::filesystem::path& file);

// The temporary name used by write_file_atomic: the full name plus ".tmp".
std::filesystem::path temporary_path_for(const std::filesystem::path& file);

// Appends `text`; returns false when the file cannot be opened or written.
bool append_text_file(const std::filesystem::path& file, const std::string& text);

enum class AppendResult { Written, Failed, NotARegularFile };

// Appends `text` to a regular file, creating it when it does not exist.
// Anything else (a pipe, a device, a folder) is never written and never
// waited on: NotARegularFile. Failed for an error of the system (no
// permission, a full disk), which a later attempt may not meet.
AppendResult append_to_regular_file(const std::filesystem::path& file, const std::string& text);

// The user's home directory (HOME, else the password database).
std::filesystem::path home_directory();

// The value of an environment variable as a path when it is set and not
// empty, else `fallback`.
std::filesystem::path env_path_or(const char* variable, const std::filesystem::path& fallback);

// The folder that holds the running executable, symbolic links resolved.
std::filesystem::path executable_directory();

}  // namespace kelvarium
