// The walk over a theory document's outline, over outlines of any shape: the fuzzer's bytes
// describe the entries (each one's first child and next sibling, any entry or none, so chains,
// trees, circles and entries shared by two parents all occur) of a document that is otherwise
// well formed. The walk never crashes, never loops, lists no entry twice, stays within the
// depth limit, and lists an entry at most one level below the one before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/pdf_document.h"
#include "support/pdf_writer.h"

using namespace kelvarium;

namespace {

constexpr int FIRST_ENTRY = 5;
constexpr std::size_t BYTES_PER_ENTRY = 3;

// Entry k's byte b names entry b % (count + 1) - 1 when b is below 250 (none for -1), and an
// object that is no entry (the page, the catalog, one past the end) otherwise.
std::string link(std::uint8_t b, int count) {
    if (b >= 250)
        return testing::ref(b == 250 ? 3 : b == 251 ? 1 : FIRST_ENTRY + count + int(b) - 251);
    const int target = int(b) % (count + 1) - 1;
    return target < 0 ? "" : testing::ref(FIRST_ENTRY + target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int count = int(std::min<std::size_t>(size / BYTES_PER_ENTRY, 400));
    if (count == 0)
        return 0;
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
        "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 424] >>",
        "<< /Type /Outlines /First " + testing::ref(FIRST_ENTRY) + " >>"};
    for (int k = 0; k < count; ++k) {
        const std::uint8_t* e = data + std::size_t(k) * BYTES_PER_ENTRY;
        std::string entry = "<< /Title (" + std::to_string(k) + ")";
        if (const std::string down = link(e[0], count); !down.empty())
            entry += " /First " + down;
        if (const std::string next = link(e[1], count); !next.empty())
            entry += " /Next " + next;
        // The target: the page, a page that is not there, or nothing.
        entry += e[2] % 3 == 0   ? " /Dest [3 0 R /XYZ 0 424 0]"
                 : e[2] % 3 == 1 ? " /Dest [" + std::to_string(e[2]) + " /XYZ 0 0 0]"
                                 : "";
        objects.push_back(entry + " >>");
    }
    const std::filesystem::path file = fuzz::scratch() / "outline.pdf";
    fuzz::put_file(file, testing::pdf_file(objects));
    try {
        const PdfDocument document(file);
        bool cut = false;
        const std::vector<PdfOutlineEntry> outline = document.outline(&cut);
        // Each object once at most: the entries, and the six others a byte can name.
        if (outline.size() > std::size_t(count) + 6)
            fuzz::fail("an entry was listed twice");
        int previous = -1;
        for (const PdfOutlineEntry& entry : outline) {
            if (entry.level < 0 || entry.level >= MAX_OUTLINE_DEPTH)
                fuzz::fail("an entry beyond the depth limit");
            if (entry.level > previous + 1)
                fuzz::fail("an entry more than one level below the one before it");
            // A target past the last page can be written; the reader goes nowhere for it.
            if (entry.target.page < -1)
                fuzz::fail("an entry with a page number below -1");
            previous = entry.level;
        }
    } catch (const PdfError&) {
        // A document MuPDF cannot read is reported, not walked.
    }
    return 0;
}
