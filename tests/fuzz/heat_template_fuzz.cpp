// The heat line's template filling and number format over arbitrary templates
// and values: every template comes back filled or unchanged, and every number
// is shown as a number.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/fuzz_support.h"
#include "screens/demo_screen_text.h"

using namespace kelvarium;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::map<std::string, double> values;
    for (const char* name : {"cumulative", "step", "flux", "flux_raw"})
        values[name] = input.ConsumeFloatingPoint<double>();
    const double extra = input.ConsumeFloatingPoint<double>();
    const std::string pattern = input.ConsumeRemainingBytesAsString();

    const std::string filled = fill_heat_template(pattern, values);
    // The widest field a specification can ask for is 9999 characters.
    if (filled.size() > pattern.size() * 10000 + 1000)
        fuzz::fail("the filled template is out of all proportion to the template");

    for (double value : {values["cumulative"], values["flux"], extra}) {
        const std::string text = format_flux_number(value);
        if (text.empty() || text.find_first_not_of("-0123456789. ") != std::string::npos)
            fuzz::fail("the flux number format gave " + text);
    }
    return 0;
}
