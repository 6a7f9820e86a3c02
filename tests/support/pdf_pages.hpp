// Printed pages read back from a PDF's text boxes, for the printer tests.
#pragma once

#include <string>
#include <vector>

namespace pdf_pages {

// A printed page read back as text: each word put in the column and line
// its box gives, on a grid of the page's own cell size.
struct Page {
    std::vector<std::string> lines;
    double cell = 0, line_step = 0;  // in points
};

// From `pdftotext -bbox` output: the pages, each as its lines.
std::vector<Page> read_pages(const std::string& html);

// The pages of a PDF file, through pdftotext; none when it cannot be read.
std::vector<Page> read_pdf(const std::string& pdf);

// Lines without the margin they all share and without trailing blanks, and
// without blank lines at the end.
std::vector<std::string> trimmed(std::vector<std::string> lines);

// The lines of a form as the program writes it: CR LF line ends, CR FF at
// its end.
std::vector<std::string> form_lines(const std::string& form);

}  // namespace pdf_pages
