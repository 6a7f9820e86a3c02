// Dialog inputs that the end-to-end tests run on the program, shared so the
// DOS program can be checked against the same ones.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace dialogs {

struct Dialog {
    const char* name;
    std::string input;
};

inline std::vector<Dialog> all() {
    using namespace std::string_literals;
    return {
        {"worked example", "6\r\n2\r\ny\r\nY\r\n"},
        {"worked example LF", "6\n2\ny\nY\n"},
        {"one copy printed", "1\r\nn\r\ny\r\n"},
        {"one copy not printed", "1\nn\nn\n"},
        {"largest order", "999\r\n999\r\nN\r\nY\r\n"},
        {"largest order LF", "999\n999\nN\nY\n"},
        {"rejected answers", "0\nabc\n3\n4\n3 3\n2\nmaybe\nn\nx\nN\n"},
        {"rejected print answers", "1\r\ny\r\nyes\r\n\r\nno\r\ny now\r\n"},
        {"every copies rejection",
         "0\n1000\n5 6\n5x\n-5\n\n   \n65536\n65537\n99999999999\n4294967296\n5\t6\n+5\n007\n"
         "0\n8\n65542\n7\nyes\nx\nYN\n\n   \nN whatever\nY\n"},
        {"empty", ""},
        {"copies unfinished", "6"},
        {"at diskettes", "6\n"},
        {"diskettes unfinished", "6\r\n2"},
        {"at delivery", "6\n2\n"},
        {"delivery unfinished", "6\n2\ny"},
        {"at print", "6\n2\ny\n"},
        {"print unfinished", "6\n2\ny\nmaybe\nY"},
        {"lone LF inside a line", "5\n3\r\n"},
        {"lone CR is data", "5\r6\n"},
        {"NUL and tab", "5\0"s "6\n5\t1\n1\ny\nn\n"},
        {"overlong answer", std::string(124, ' ') + "1" + std::string(300, '9') + "\ny\nn\n"},
        {"many schedule rows", "101\n50\nn\nY\n"},
        {"two hundred and one", "201\n\n201\n3\ny\ny\n"},
    };
}

// `count` dialogs made of the pieces answers are made of, and now and then
// any byte at all; line ends CR LF, or with `lone_lf` either line end. The
// same seed gives the same cases on every run.
inline std::vector<std::string> random(int count, bool lone_lf) {
    std::mt19937 random(20261222);
    const std::string end = lone_lf ? "\n" : "\r\n";
    const std::vector<std::string> tokens = {
        "0", "1", "2", "6", "9", "99", "999", "1000", "65537", "4294967296", "007", "y", "Y",
        "n", "N", "yes", "x", " ", "   ", "\t", "\r", "\n", std::string(1, '\0'), "\r\n",
        end, "\r\n", end, std::string(60, '5'), std::string(130, ' ')};
    std::vector<std::string> inputs;
    for (int i = 0; i < count; ++i) {
        std::string input;
        const int length = 1 + static_cast<int>(random() % 40);
        for (int t = 0; t < length; ++t) {
            if (random() % 10 == 0)
                input += static_cast<char>(random() % 256);
            else
                input += tokens[random() % tokens.size()];
        }
        inputs.push_back(input);
    }
    return inputs;
}

// Each answer followed by `end`.
inline std::string answers(const std::vector<std::string>& lines,
                           const std::string& end = "\r\n") {
    std::string s;
    for (const auto& l : lines) s += l + end;
    return s;
}

// What the hosted layers hand the line reader for an input: every LF that
// has no CR before it made CR LF, and a last line without a line end ended
// as if an LF followed. DOS does neither.
inline std::string as_hosted(std::string input) {
    if (!input.empty() && input.back() != '\n') input += '\n';
    std::string s;
    char before = 0;
    for (char c : input) {
        if (c == '\n' && before != '\r') s += '\r';
        s += c;
        before = c;
    }
    return s;
}

}  // namespace dialogs
