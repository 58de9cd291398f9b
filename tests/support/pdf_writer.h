// PDF files written by hand, for what a drawing library will not make: outlines nested or
// looped at will, documents of many thousands of pages in little time and space. Objects are
// numbered from 1 in the order given, and the first is the document's catalog.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace kelvarium::testing {

inline std::string pdf_file(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    offsets.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

inline std::string ref(int object) {
    return std::to_string(object) + " 0 R";
}

// `pages` pages in one flat page tree, page i `size(i)` points large and filled with grey.
// Objects: 1 catalog, 2 page tree, 3 the pages' drawing, 4 on the pages.
inline std::string many_pages_pdf(int pages, const std::function<Size(int)>& size) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int i = 0; i < pages; ++i)
        kids += ref(4 + i) + " ";
    objects[1] = "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>";
    const std::string drawing = "0.5 g 0 0 5000 5000 re f";
    objects.push_back("<< /Length " + std::to_string(drawing.size()) + " >>\nstream\n" + drawing +
                      "\nendstream");
    for (int i = 0; i < pages; ++i) {
        const Size s = size(i);
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(s.width) +
                          " " + std::to_string(s.height) + "] /Contents 3 0 R >>");
    }
    return pdf_file(objects);
}

// One page of 300 x 424 points and an outline `depth` levels deep, each entry the only child of
// the one before and leading to the page. With `loop`, the deepest entry's child is the first
// entry again.
inline std::string deep_outline_pdf(int depth, bool loop = false) {
    constexpr int FIRST_ENTRY = 5;
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
                                     "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 424] >>",
                                     "<< /Type /Outlines /First " + ref(FIRST_ENTRY) + " /Last " +
                                         ref(FIRST_ENTRY) + " /Count " + std::to_string(depth) +
                                         " >>"};
    for (int level = 0; level < depth; ++level) {
        const int self = FIRST_ENTRY + level;
        std::string entry = "<< /Title (Level " + std::to_string(level) + ") /Parent " +
                            ref(level == 0 ? 4 : self - 1) + " /Dest [3 0 R /XYZ 0 424 0]";
        const int child = level + 1 < depth ? self + 1 : loop ? FIRST_ENTRY : 0;
        if (child)
            entry += " /First " + ref(child) + " /Last " + ref(child) + " /Count 1";
        objects.push_back(entry + " >>");
    }
    return pdf_file(objects);
}

}  // namespace kelvarium::testing
