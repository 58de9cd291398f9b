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
