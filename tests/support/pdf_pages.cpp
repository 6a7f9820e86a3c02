/*
 * Rebuilds a text grid from the word boxes that pdftotext reports. read_pdf() has the tool write
 * to a temporary file and gives its contents to read_pages(), which first collects the words of
 * each page and then works out cell width and line step from those words alone. trimmed() and
 * form_lines() produce plain lists of lines, from a page's text or from a form's bytes.
 */
#include "pdf_pages.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "files.hpp"

namespace pdf_pages {

namespace {

std::string unescape(std::string s) {
    // The ampersand entity comes after the other entities, so that "&amp;lt;" ends as the text
    // "&lt;" and is not decoded on to "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"},
        {"\xC2\xAD", "-"},  // the printer driver's soft hyphen for "-"
    };
    for (const auto& [from, to] : entities)
        for (size_t at; (at = s.find(from)) != std::string::npos;)
            s.replace(at, std::string(from).size(), to);
    return s;
}

struct Word {
    double x, y, right;
    std::string text;
};

}  // namespace

std::vector<Page> read_pages(const std::string& html) {
    std::vector<Page> pages;
    const std::regex word_box(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">"
        "([^<]*)</word>");
    std::vector<std::vector<Word>> words;
    std::istringstream in(html);
    for (std::string line; std::getline(in, line);) {
        if (line.find("<page ") != std::string::npos) words.emplace_back();
        std::smatch m;
        // A word seen before the first page tag has no page to go to and is passed over.
        if (!words.empty() && std::regex_search(line, m, word_box))
            words.back().push_back(
                {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), unescape(m[4])});
    }
    for (const auto& page : words) {
        // The cell: the width of the longest word over its characters; the
        // line: the smallest step between two lines.
        double cell = 0, line_step = 1e9, top = 1e9;
        // The longest word spreads rounding in the box over the most characters: one from x 72 to
        // 132 with 10 characters gives a cell of 6 points.
        size_t longest = 0;
        for (const Word& w : page) {
            if (w.text.size() > longest) {
                longest = w.text.size();
                cell = (w.right - w.x) / static_cast<double>(w.text.size());
            }
            top = std::min(top, w.y);
            // Differences of a point or less count as the same line, so slightly uneven boxes do
            // not shrink the step. On a page with a single line the step stays at 1e9 and every
            // word lands in row 0.
            for (const Word& v : page)
                if (v.y - w.y > 1.0) line_step = std::min(line_step, v.y - w.y);
        }
        Page p;
        p.cell = cell;
        p.line_step = line_step;
        for (const Word& w : page) {
            // With top 50, step 12 and cell 6, a word at x 72, y 74 goes to row 2, column 12.
            // Columns count from the page's edge, so the left margin stays as blanks.
            const size_t row = static_cast<size_t>(std::lround((w.y - top) / line_step));
            const size_t column = static_cast<size_t>(std::lround(w.x / cell));
            if (p.lines.size() <= row) p.lines.resize(row + 1);
            std::string& text = p.lines[row];
            // The padding must come first, because replace() throws when its position lies beyond
            // the end of the string.
            if (text.size() < column) text.resize(column, ' ');
            text.replace(column, w.text.size(), w.text);
        }
        pages.push_back(p);
    }
    return pages;
}

std::vector<Page> read_pdf(const std::string& pdf) {
    char name[] = "/tmp/qdx-pdf-text-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return {};
    close(fd);
    std::vector<Page> pages;
    if (std::system(("pdftotext -bbox '" + pdf + "' " + name).c_str()) == 0)
        pages = read_pages(files::read_file(name));
    unlink(name);
    return pages;
}

std::vector<std::string> trimmed(std::vector<std::string> lines) {
    size_t margin = std::string::npos;
    for (std::string& l : lines) {
        // For a line of blanks the search gives npos, and adding 1 wraps to 0, so the whole line
        // is erased and has no say in the margin.
        l.erase(l.find_last_not_of(' ') + 1);
        if (!l.empty()) margin = std::min(margin, l.find_first_not_of(' '));
    }
    for (std::string& l : lines) l.erase(0, std::min(margin, l.size()));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::vector<std::string> form_lines(const std::string& form) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = form.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(form.substr(start, end - start));
    // The last line ends at CR FF: "a\r\nb\r\f" gives "a" and "b". Without a CR FF the count is
    // still larger than what remains, so the rest is taken.
    lines.push_back(form.substr(start, form.find("\r\f", start) - start));
    return lines;
}

}  // namespace pdf_pages
