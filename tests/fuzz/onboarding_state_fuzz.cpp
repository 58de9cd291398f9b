// The record of finished tours over arbitrary files: it never fails, reads
// every file as two flags, and after a change writes a file that reads back as
// the same flags.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "shell/onboarding_state.h"

using namespace kelvarium;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz::scratch() / "onboarding_state.json";
    fuzz::put_file(file, data, size);
    OnboardingState state(file);
    const bool demo_done = state.demo_done();
    const bool changed = state.mark_done("menu_done");
    if (state.mark_done("something_else"))
        fuzz::fail("an unknown key changed the state");
    const OnboardingState reread(file);
    if (!reread.menu_done() || reread.demo_done() != demo_done)
        fuzz::fail("the flags did not survive a write and a read");
    const std::string expected = std::string("{\n  \"menu_done\": true,\n  \"demo_done\": ") +
                                 (demo_done ? "true" : "false") + "\n}";
    if (changed && read_text_file(file) != expected)
        fuzz::fail("the file is not in its written form: " + read_text_file(file));
    return 0;
}
