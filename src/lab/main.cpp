#include "lab/cli.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/files.h"

// Windows hands a console program its arguments in the console's code page, where a folder
// named in Cyrillic arrives as question marks. The lab takes them from the wide command line as
// UTF-8, like every other text of the program, and writes UTF-8 to the console.
int main() {
    SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide && i < count; ++i)
        arguments.push_back(kelvarium::path_to_utf8(wide[i]));
    LocalFree(wide);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return kelvarium::lab::lab_main(static_cast<int>(arguments.size()), argv.data());
}
#else
int main(int argc, char** argv) {
    return kelvarium::lab::lab_main(argc, argv);
}
#endif
