// A test that cannot run here for want of a tool: where every test must run
// (the test command builds them with QDX_REQUIRE_ALL_TESTS) it fails, else
// it is skipped; either way it says why, e.g.
//   if (!process::on_path("dosbox")) QDX_CANNOT_RUN() << "dosbox is not installed";
// It returns from the test, as FAIL() and GTEST_SKIP() do.
#pragma once

#include <gtest/gtest.h>

#ifdef QDX_REQUIRE_ALL
#define QDX_CANNOT_RUN() FAIL()
#else
#define QDX_CANNOT_RUN() GTEST_SKIP()
#endif
