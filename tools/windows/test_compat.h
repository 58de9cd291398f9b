// Included ahead of every test source of the Windows build (see cmake/windows.cmake): the few
// POSIX calls the tests use to set up their environment, in Windows' terms. The program itself
// never uses these.
#pragma once

#ifdef _WIN32

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>

// setenv and unsetenv through the C runtime's environment, which getenv and _wgetenv read.
inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && getenv(name))
        return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// A path's own text is wide on Windows (std::filesystem::path::c_str()).
inline int setenv(const char* name, const wchar_t* value, int overwrite) {
    const std::wstring wide_name(name, name + strlen(name));
    if (!overwrite && _wgetenv(wide_name.c_str()))
        return 0;
    return _wputenv_s(wide_name.c_str(), value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) {
    return _putenv_s(name, "") == 0 ? 0 : -1;
}

#endif  // _WIN32

#ifdef _WIN32
// A path's text is wide on Windows where the tests hand it to functions that take the narrow
// form; these take the wide one and pass it on as UTF-8 (SDL and MuPDF read UTF-8 names) or to
// the C runtime's wide functions.
#include <direct.h>
#include <sys/stat.h>

#include <filesystem>

inline std::string kelvarium_test_utf8(const wchar_t* path) {
    const std::u8string text = std::filesystem::path(path).u8string();
    return std::string(text.begin(), text.end());
}

inline int chdir(const wchar_t* path) {
    return _wchdir(path);
}

struct SDL_Surface;
extern "C" SDL_Surface* IMG_Load(const char* file);
extern "C" int IMG_SavePNG(SDL_Surface* surface, const char* file);
inline SDL_Surface* IMG_Load(const wchar_t* file) {
    return IMG_Load(kelvarium_test_utf8(file).c_str());
}
inline int IMG_SavePNG(SDL_Surface* surface, const wchar_t* file) {
    return IMG_SavePNG(surface, kelvarium_test_utf8(file).c_str());
}

struct fz_context;
struct fz_document;
extern "C" fz_document* fz_open_document(fz_context* ctx, const char* filename);
inline fz_document* fz_open_document(fz_context* ctx, const wchar_t* filename) {
    return fz_open_document(ctx, kelvarium_test_utf8(filename).c_str());
}

// Only for the tests that look at POSIX file modes, which are skipped on Windows by name.
inline int stat(const wchar_t* path, struct stat* info) {
    return ::stat(std::filesystem::path(path).string().c_str(), info);
}

// Windows has no root user whom permissions do not bind.
inline int geteuid() {
    return 1;
}
#endif  // _WIN32
