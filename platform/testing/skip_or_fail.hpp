#pragma once
// When a test cannot have what it needs, it is skipped with a message; where
// a skip would hide a gap, it fails instead. There are two such rules, each
// switched on by its own environment variable:
// - a missing tool (Xvfb, xdotool, tmux, ImageMagick, or a program of this
//   build the test runs) fails where CI is "true", as it is in CI, which
//   installs every tool of packages.txt and builds every program;
// - a need for root (a tmpfs of its own, devices, other owners) fails where
//   TARVELL_REQUIRE_ROOT_TESTS is set to anything but 0, as .ci/run does,
//   since CI runs as root.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tarvell::testing {

// Whether a test that lacks a tool must fail rather than skip.
inline bool tools_required()
{
    const char* value = std::getenv("CI");
    return value != nullptr && std::strcmp(value, "true") == 0;
}

// Whether a test that needs root must fail rather than skip.
inline bool root_tests_required()
{
    const char* value = std::getenv("TARVELL_REQUIRE_ROOT_TESTS");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

} // namespace tarvell::testing

// In a test body or SetUp: when available is false, skips the test, or
// fails it where required is true. reason is streamed into both messages;
// rule, which says why the test fails, into the failure's only.
#define TARVELL_SKIP_OR_FAIL_UNLESS(available, required, reason, rule)                                     \
    do {                                                                                                   \
        if (!(available)) {                                                                                \
            if (required)                                                                                  \
                FAIL() << reason << "; " << rule;  /* NOLINT(bugprone-macro-parentheses): stream pieces */ \
            GTEST_SKIP() << "skipped: " << reason; /* NOLINT(bugprone-macro-parentheses) */                \
        }                                                                                                  \
    } while (false)

// The rule for tools; what reads after "needs" ("tmux", "the built
// vendrall").
#define TARVELL_SKIP_OR_FAIL_WITHOUT(available, what)                                                        \
    /* NOLINTNEXTLINE(bugprone-macro-parentheses): what is a stream piece */                                 \
    TARVELL_SKIP_OR_FAIL_UNLESS(available, ::tarvell::testing::tools_required(), "needs " << what,           \
                                "with CI=true a missing tool fails the test (packages.txt lists the tools, " \
                                "the build makes the programs)")

// The rule for root; why says what root is needed for.
#define TARVELL_SKIP_OR_FAIL_WITHOUT_ROOT(available, why)                                       \
    TARVELL_SKIP_OR_FAIL_UNLESS(available, ::tarvell::testing::root_tests_required(), why,      \
                                "TARVELL_REQUIRE_ROOT_TESTS is set, so a test that needs root " \
                                "fails rather than skips")
