// Names for the cases of a table run as a parameterized test, so that a
// failure names its case: each case holds a `name` in words, which stands
// in the test's name with an underscore for each byte a name cannot hold,
// and in what GoogleTest prints of the case.
//
//   INSTANTIATE_TEST_SUITE_P(Forms, CopiesAccepted, testing::ValuesIn(cases), case_name);
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

inline std::string case_name_of(const char* words) {
    std::string name = words;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P.
inline constexpr auto case_name = [](const auto& info) { return case_name_of(info.param.name); };
