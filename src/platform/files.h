// The file system as the program uses it: bounded whole-file reads of regular
// files, replacement of a file in one step, appending to a log, and the places
// the operating system gives a user (home directory) and a program (its own
// executable).
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvarium {

// A data file that cannot be used; the message names the file and the problem.
class DataFileError : public std::runtime_error {
  public:
    DataFileError(const std::filesystem::path& file, const std::string& problem);
    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
};

// The most the program reads of one file. A pipe, a device or a folder put in
// the place of one of its files must neither block the window nor fill memory,
// so every read takes a regular file of at most this size.
constexpr std::uintmax_t MAX_TEXT_FILE_BYTES = std::uintmax_t(16) << 20;
// Pictures and the theory documents.
constexpr std::uintmax_t MAX_BINARY_FILE_BYTES = std::uintmax_t(64) << 20;

// Reads a whole regular file of at most `max_bytes`. Throws
// std::filesystem::filesystem_error when the file cannot be opened or read
// (missing, no permission), and DataFileError when it is not a regular file
// or is larger: such a file is never waited on.
std::string read_regular_file(const std::filesystem::path& file, std::uintmax_t max_bytes);

// A configuration, language or state file: read_regular_file with the cap for texts.
std::string read_text_file(const std::filesystem::path& file);

// Replaces `file` by `text` in one step. The text goes to a temporary file of
// a name no other writer uses, beside the target, is flushed to the disk and
// renamed over `file`; the folder is flushed after it. Any reader, and any
// second program writing at the same time, sees one writer's whole content.
// The new file keeps the permissions of the one it replaces; a file made anew
// gets `new_file_mode` less the process's creation mask. Temporary files left
// by a writer that was killed are removed once their process has ended. When `file` is a
// symbolic link, the file it leads to is the one replaced (its temporary file
// lies beside it) and the link stays. Creates missing parent folders. Throws
// std::filesystem::filesystem_error on failure (the old file stays).
void write_file_atomic(const std::filesystem::path& file, const std::string& text,
                       unsigned new_file_mode = 0666);

// Replaces the entry `file` of its folder by `text` in one step, like
// write_file_atomic, but never through a link: a symbolic link (or anything
// else) named `file` is itself replaced by the new file, and whatever it led
// to is left untouched. For files a program makes in a folder that others may
// write to. The new file gets `new_file_mode` less the creation mask, or the
// permissions of the regular file it replaces.
void replace_file(const std::filesystem::path& file, const std::string& text,
                  unsigned new_file_mode = 0666);

// Proves that new files can be made in `folder` by creating one of a name no
// one else uses (never following a link) and removing it again. Throws
// std::filesystem::filesystem_error when it cannot.
void check_folder_writable(const std::filesystem::path& folder);

// The file that `file` leads to through any number of symbolic links (a
// relative link is taken from the link's own folder); `file` itself when it
// is no link. The last target need not exist. Throws
// std::filesystem::filesystem_error for a loop of links.
std::filesystem::path resolve_links(const std::filesystem::path& file);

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

// A path as UTF-8 text, and back. The program's texts are UTF-8; on Windows a path's own
// narrow form is in the system's code page, which cannot hold every name (a folder named in
// Cyrillic on a Western system), so paths cross into and out of texts through these.
std::string path_to_utf8(const std::filesystem::path& path);
std::filesystem::path path_from_utf8(std::string_view text);

}  // namespace kelvarium
