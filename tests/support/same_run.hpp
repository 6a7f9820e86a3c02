// Two runs of a dialog, on two platforms, that must give the same bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "process.hpp"

inline void expect_same(const process::Result& run, const process::Result& linux_run,
                        const std::string& what) {
    EXPECT_EQ(run.out, linux_run.out) << what;
    EXPECT_EQ(run.err, linux_run.err) << what;
    EXPECT_EQ(run.prn, linux_run.prn) << what;
    EXPECT_EQ(run.exit_code, linux_run.exit_code) << what;
}
