#include "platform/files.h"

#include <SDL.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <cstring>
#include <optional>
#else
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/browser.h"
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <system_error>
#include <utility>

namespace kelvarium {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throw_errno(const char* what, const fs::path& file) {
    throw fs::filesystem_error(what, file, std::error_code(errno, std::generic_category()));
}

}  // namespace

DataFileError::DataFileError(const fs::path& file, const std::string& problem)
    : std::runtime_error(path_to_utf8(file) + ": " + problem), file_(file) {}

std::string path_to_utf8(const fs::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

fs::path path_from_utf8(std::string_view text) {
#ifdef _WIN32
    return fs::path(std::u8string(text.begin(), text.end()));
#else
    return fs::path(text);
#endif
}

namespace {

// A file descriptor (the C runtime's on Windows, which maps the system's errors to errno
// values), closed when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            close_descriptor(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the error that a later close would swallow.
    bool close() { return close_descriptor(std::exchange(fd_, -1)) == 0; }

  private:
    static int close_descriptor(int fd) {
#ifdef _WIN32
        return ::_close(fd);
#else
        return ::close(fd);
#endif
    }
    int fd_;
};

DataFileError too_large(const fs::path& file, std::uintmax_t max_bytes) {
    return DataFileError(
        file, "larger than the " + std::to_string(max_bytes >> 20) + " MB such a file may have");
}

}  // namespace

#ifndef _WIN32

std::string read_regular_file(const fs::path& file, std::uintmax_t max_bytes) {
    // Looked at before opening, since opening a device may itself do something;
    // and again on the open file, which cannot be swapped underneath.
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw DataFileError(file, "not a regular file");
    // Without O_NONBLOCK, opening a pipe waits until something writes to it.
    const FileDescriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0)
        throw_errno("cannot open file", file);
    if (::fstat(in.get(), &info) != 0)
        throw_errno("cannot read file", file);
    if (!S_ISREG(info.st_mode))
        throw DataFileError(file, "not a regular file");
    if (std::uintmax_t(info.st_size) > max_bytes)
        throw too_large(file, max_bytes);
    std::string text(std::size_t(info.st_size), '\0');
    std::size_t done = 0;
    for (;;) {
        // A file that grows while it is read is read up to one byte past the cap.
        if (done == text.size())
            text.resize(
                std::min<std::uintmax_t>(max_bytes + 1, text.size() + 4096 + text.size() / 2));
        const ssize_t n = ::read(in.get(), text.data() + done, text.size() - done);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw_errno("cannot read file", file);
        }
        done += std::size_t(n);
        if (done > max_bytes)
            throw too_large(file, max_bytes);
    }
    text.resize(done);
    return text;
}

namespace {

// A new file beside `file` whose name no other writer picks, this program's
// other instances included. Created exclusively, so it is never one that
// someone else is writing.
FileDescriptor create_temporary_beside(const fs::path& file, unsigned mode, fs::path& name) {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%08x", long(::getpid()),
                      unsigned(entropy()) ^ counter.fetch_add(1));
        name = file;
        name += suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              mode_t(mode));
        if (fd >= 0)
            return FileDescriptor(fd);
        if (errno != EEXIST)
            throw_errno("cannot create file", name);
    }
    throw fs::filesystem_error("cannot create file", file,
                               std::make_error_code(std::errc::file_exists));
}

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += std::size_t(n);
        else if (!(n < 0 && errno == EINTR))
            return false;
    }
    return true;
}

// A writer that was killed leaves its temporary file behind; the next writer
// of the same file removes those whose process has ended.
void remove_abandoned_temporaries(const fs::path& file, const fs::path& folder) {
    const std::string prefix = file.filename().string() + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

// Makes the rename itself durable. Some file systems cannot flush a folder;
// the file's own content is on the disk either way.
void sync_folder(const fs::path& folder) {
    const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

}  // namespace

namespace {

// Writes `text` beside `file` and renames it over whatever entry `file` is now.
void write_in_one_step(const fs::path& file, const std::string& text, unsigned new_file_mode) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (file.has_parent_path())
        fs::create_directories(folder);
    fs::path tmp;
    FileDescriptor out = create_temporary_beside(file, new_file_mode, tmp);
    const auto fail = [&](const char* what) {
        const int saved_errno = errno ? errno : EIO;
        std::error_code ignored;
        fs::remove(tmp, ignored);
        errno = saved_errno;
        // Named by the file the user knows; the temporary one is gone.
        throw_errno(what, file);
    };
    // A private file (a configuration at 0600) stays private when replaced; a link's target
    // lends nothing.
    struct stat old {};
    if (::lstat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fchmod(out.get(), old.st_mode & 07777) != 0)
        fail("cannot set the permissions of file");
    if (!write_all(out.get(), text))
        fail("cannot write file");
    if (::fsync(out.get()) != 0 || !out.close())
        fail("cannot write file");
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw fs::filesystem_error("cannot replace file", file, ec);
    }
    sync_folder(folder);
    remove_abandoned_temporaries(file, folder);
#ifdef __EMSCRIPTEN__
    // In a browser the folder lives in memory; the browser's storage keeps it across visits.
    browser::keep_user_files();
#endif
}

}  // namespace

void write_file_atomic(const fs::path& link_or_file, const std::string& text,
                       unsigned new_file_mode) {
    // A file kept elsewhere (a dotfiles folder) and linked here is replaced
    // where it lives; renaming over the link would cut it loose.
    write_in_one_step(resolve_links(link_or_file), text, new_file_mode);
}

void replace_file(const fs::path& file, const std::string& text, unsigned new_file_mode) {
    write_in_one_step(file, text, new_file_mode);
}

void check_folder_writable(const fs::path& folder) {
    fs::path probe;
    FileDescriptor out = create_temporary_beside(folder / ".probe", 0600, probe);
    const bool written = write_all(out.get(), "probe") && out.close();
    const int saved_errno = errno ? errno : EIO;
    std::error_code ignored;
    fs::remove(probe, ignored);
    if (!written) {
        errno = saved_errno;
        throw_errno("cannot write file", probe);
    }
}

AppendResult append_to_regular_file(const fs::path& file, const std::string& text) {
    // Checked before opening, since opening a device may itself do something;
    // checked again on the open file, which cannot be swapped underneath.
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return AppendResult::NotARegularFile;
    const int fd = ::open(file.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A pipe that nobody reads refuses a non-blocking writer this way.
        return errno == ENXIO ? AppendResult::NotARegularFile : AppendResult::Failed;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return AppendResult::NotARegularFile;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += std::size_t(n);
        else if (!(n < 0 && errno == EINTR))
            ok = false;
    }
    ok = (::close(fd) == 0) && ok;
    return ok ? AppendResult::Written : AppendResult::Failed;
}

fs::path home_directory() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return fs::current_path();
}

fs::path env_path_or(const char* variable, const fs::path& fallback) {
    if (const char* value = std::getenv(variable); value && *value)
        return value;
    return fallback;
}

#ifdef __EMSCRIPTEN__
fs::path executable_directory() {
    // In a browser the page's packed data (resources/, fonts/) lies at the root of the
    // program's file system. Under Node.js (the tests) that is the machine's own, and the
    // program is the script Node.js runs.
    char folder[4096];
    const int length = EM_ASM_INT(
        {
            var folder = '/';
            if (typeof process == 'object' && process.argv && process.argv[1]) {
                var path = require('path');
                folder = path.dirname(path.resolve(process.argv[1]));
            }
            if (lengthBytesUTF8(folder) >= $1)
                return -1;
            stringToUTF8(folder, $0, $1);
            return lengthBytesUTF8(folder);
        },
        folder, int(sizeof folder));
    return length > 0 ? fs::path(std::string(folder, std::size_t(length))) : fs::path("/");
}
#else
fs::path executable_directory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return fs::weakly_canonical(exe).parent_path();
    if (char* base = SDL_GetBasePath()) {
        fs::path dir = base;
        SDL_free(base);
        return fs::weakly_canonical(dir);
    }
    return fs::current_path();
}
#endif

#else  // _WIN32

// Windows: every path goes to the system as UTF-16 (the _w functions of the C runtime and the
// W functions of the system), so that folders named in any script work; a path is never
// passed through the narrow code page.

namespace {

// The errno value closest to a system error code, for the few the file functions meet.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return EINVAL;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

bool is_regular(unsigned short mode) {
    return (mode & _S_IFMT) == _S_IFREG;
}

}  // namespace

std::string read_regular_file(const fs::path& file, std::uintmax_t max_bytes) {
    // Looked at before opening, since opening a device (CON, a pipe) may itself do something;
    // and again on the open file.
    struct _stat64 info {};
    if (::_wstat64(file.c_str(), &info) == 0 && !is_regular(info.st_mode))
        throw DataFileError(file, "not a regular file");
    const FileDescriptor in(::_wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    if (in.get() < 0)
        throw_errno("cannot open file", file);
    if (::_fstat64(in.get(), &info) != 0)
        throw_errno("cannot read file", file);
    if (!is_regular(info.st_mode))
        throw DataFileError(file, "not a regular file");
    if (std::uintmax_t(info.st_size) > max_bytes)
        throw too_large(file, max_bytes);
    std::string text(std::size_t(info.st_size), '\0');
    std::size_t done = 0;
    for (;;) {
        // A file that grows while it is read is read up to one byte past the cap.
        if (done == text.size())
            text.resize(
                std::min<std::uintmax_t>(max_bytes + 1, text.size() + 4096 + text.size() / 2));
        const unsigned chunk = unsigned(std::min<std::size_t>(text.size() - done, 1u << 30));
        const int n = ::_read(in.get(), text.data() + done, chunk);
        if (n == 0)
            break;
        if (n < 0)
            throw_errno("cannot read file", file);
        done += std::size_t(n);
        if (done > max_bytes)
            throw too_large(file, max_bytes);
    }
    text.resize(done);
    return text;
}

namespace {

FileDescriptor create_temporary_beside(const fs::path& file, fs::path& name) {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tmp-%lu-%08x",
                      static_cast<unsigned long>(GetCurrentProcessId()),
                      unsigned(entropy()) ^ counter.fetch_add(1));
        name = file;
        name += suffix;
        const int fd =
            ::_wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                     _S_IREAD | _S_IWRITE);
        if (fd >= 0)
            return FileDescriptor(fd);
        if (errno != EEXIST)
            throw_errno("cannot create file", name);
    }
    throw fs::filesystem_error("cannot create file", file,
                               std::make_error_code(std::errc::file_exists));
}

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const unsigned chunk = unsigned(std::min<std::size_t>(text.size() - done, 1u << 30));
        const int n = ::_write(fd, text.data() + done, chunk);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool process_has_ended(unsigned long pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

void remove_abandoned_temporaries(const fs::path& file, const fs::path& folder) {
    const std::wstring prefix = file.filename().wstring() + L".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring name = it->path().filename().wstring();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const unsigned long pid = std::wcstoul(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && process_has_ended(pid)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

}  // namespace

namespace {

void write_in_one_step(const fs::path& file, const std::string& text) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (file.has_parent_path())
        fs::create_directories(folder);
    fs::path tmp;
    FileDescriptor out = create_temporary_beside(file, tmp);
    const auto fail = [&](const char* what) {
        const int saved_errno = errno ? errno : EIO;
        out.close();
        std::error_code ignored;
        fs::remove(tmp, ignored);
        errno = saved_errno;
        // Named by the file the user knows; the temporary one is gone.
        throw_errno(what, file);
    };
    if (!write_all(out.get(), text))
        fail("cannot write file");
    // _commit is FlushFileBuffers: the content is on the disk before the name points at it.
    if (::_commit(out.get()) != 0 || !out.close())
        fail("cannot write file");
    // One step, and with MOVEFILE_WRITE_THROUGH the rename itself is on the disk when it returns.
    // A link in the way is replaced itself, not the file it leads to.
    if (!MoveFileExW(tmp.c_str(), file.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const int error = errno_of(GetLastError());
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw fs::filesystem_error("cannot replace file", file,
                                   std::error_code(error, std::generic_category()));
    }
    remove_abandoned_temporaries(file, folder);
}

}  // namespace

void write_file_atomic(const fs::path& link_or_file, const std::string& text, unsigned) {
    write_in_one_step(resolve_links(link_or_file), text);
}

void replace_file(const fs::path& file, const std::string& text, unsigned) {
    write_in_one_step(file, text);
}

void check_folder_writable(const fs::path& folder) {
    fs::path probe;
    FileDescriptor out = create_temporary_beside(folder / ".probe", probe);
    const bool written = write_all(out.get(), "probe") && out.close();
    const int saved_errno = errno ? errno : EIO;
    std::error_code ignored;
    fs::remove(probe, ignored);
    if (!written) {
        errno = saved_errno;
        throw_errno("cannot write file", probe);
    }
}

AppendResult append_to_regular_file(const fs::path& file, const std::string& text) {
    struct _stat64 info {};
    if (::_wstat64(file.c_str(), &info) == 0 && !is_regular(info.st_mode))
        return AppendResult::NotARegularFile;
    const int fd =
        ::_wopen(file.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return AppendResult::Failed;
    if (::_fstat64(fd, &info) != 0 || !is_regular(info.st_mode)) {
        ::_close(fd);
        return AppendResult::NotARegularFile;
    }
    const bool ok = write_all(fd, text);
    return (::_close(fd) == 0) && ok ? AppendResult::Written : AppendResult::Failed;
}

namespace {

std::optional<fs::path> wide_env(const char* variable) {
    const std::wstring name(variable, variable + std::strlen(variable));
    if (const wchar_t* value = ::_wgetenv(name.c_str()); value && *value)
        return fs::path(value);
    return std::nullopt;
}

std::optional<fs::path> known_folder(REFKNOWNFOLDERID id) {
    PWSTR folder = nullptr;
    std::optional<fs::path> result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder)) && folder)
        result = fs::path(folder);
    CoTaskMemFree(folder);
    return result;
}

}  // namespace

fs::path home_directory() {
    if (auto home = wide_env("USERPROFILE"))
        return *home;
    if (auto home = known_folder(FOLDERID_Profile))
        return *home;
    return fs::current_path();
}

fs::path env_path_or(const char* variable, const fs::path& fallback) {
    if (auto value = wide_env(variable))
        return *value;
    return fallback;
}

fs::path executable_directory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0)
            return fs::current_path();
        if (n < buffer.size()) {
            buffer.resize(n);
            return fs::path(buffer).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

#endif  // _WIN32

std::string read_text_file(const fs::path& file) {
    return read_regular_file(file, MAX_TEXT_FILE_BYTES);
}

fs::path resolve_links(const fs::path& file) {
    // As many links as the system itself follows before it gives up.
    constexpr int MAX_LINKS = 40;
    fs::path at = file;
    for (int i = 0; i < MAX_LINKS; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec)))
            return at;
        const fs::path target = fs::read_symlink(at, ec);
        if (ec)
            throw fs::filesystem_error("cannot follow link", at, ec);
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    throw fs::filesystem_error("cannot follow link", file,
                               std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

}  // namespace kelvarium
