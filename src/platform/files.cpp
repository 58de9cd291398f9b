#include "platform/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kelvarium {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void throw_errno(const char* what, const fs::path& file) {
    throw fs::filesystem_error(what, file, std::error_code(errno, std::generic_category()));
}

}  // namespace

std::string read_text_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw_errno("cannot open file", file);
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad())
        throw_errno("cannot read file", file);
    return out.str();
}

fs::path temporary_path_for(const fs::path& file) {
    fs::path tmp = file;
    tmp += ".tmp";
    return tmp;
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

void write_file_atomic(const fs::path& link_or_file, const std::string& text) {
    // A file kept elsewhere (a dotfiles folder) and linked here is replaced
    // where it lives; renaming over the link would cut it loose.
    const fs::path file = resolve_links(link_or_file);
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    const fs::path tmp = temporary_path_for(file);
    FILE* out = std::fopen(tmp.c_str(), "wb");
    if (!out)
        throw_errno("cannot create file", tmp);
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    const bool flushed = std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
    const int saved_errno = errno;
    if (std::fclose(out) != 0 || !written || !flushed) {
        errno = saved_errno ? saved_errno : EIO;
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw_errno("cannot write file", tmp);
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw fs::filesystem_error("cannot replace file", file, ec);
    }
}

bool append_text_file(const fs::path& file, const std::string& text) {
    FILE* out = std::fopen(file.c_str(), "ab");
    if (!out)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written;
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

}  // namespace kelvarium
