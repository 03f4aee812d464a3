// The choice of a graphics host from a table: the host TARVELL_DISPLAY
// names, or the first that opens of those the program may choose, and the
// one line that tells why none did. The hosts are stand-ins that say
// whether they open; the table the build wrote is checked for its hosts.

#include "platform/selection/host_selection.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

// Every opener called, in order: "name" when asked for, "name?" when
// chosen automatically.
std::vector<std::string> calls;

class StandInHost final : public Host {
public:
    explicit StandInHost(const char* host_name) : name(host_name) {}
    void wait_input(Machine&, int) override {}
    const char* name;
};

std::unique_ptr<Host> opens(const char* name)
{
    calls.emplace_back(name);
    return std::make_unique<StandInHost>(name);
}

std::unique_ptr<Host> fails(const char* call, const char* reason, std::string& error)
{
    calls.emplace_back(call);
    error = reason;
    return nullptr;
}

// A host asked for by name only, one that never opens, and one that opens
// either way: as headless, a window without a display, a terminal.
constexpr HostEntry HOSTS[] = {
    {"quiet", [](const HostRequest&, std::string&) { return opens("quiet"); }, nullptr},
    {"far", [](const HostRequest&, std::string& error) { return fails("far", "far is out of reach", error); },
     [](const HostRequest&, std::string& error) { return fails("far?", "no far here", error); }},
    {"near", [](const HostRequest&, std::string&) { return opens("near"); },
     [](const HostRequest&, std::string&) { return opens("near?"); }},
};

// None that opens when the program chooses.
constexpr HostEntry NONE_AUTOMATIC[] = {
    HOSTS[0],
    HOSTS[1],
    {"late", [](const HostRequest&, std::string&) { return opens("late"); },
     [](const HostRequest&, std::string& error) { return fails("late?", "late\x1b[2J", error); }},
};

struct ChoiceCase {
    const char* name;
    std::span<const HostEntry> hosts;
    const char* display; // TARVELL_DISPLAY, nullptr for unset
    std::vector<std::string> calls;
    const char* opened;  // the host's name, nullptr for none
    std::string message; // all of standard error
};

void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostChoice : public ::testing::TestWithParam<ChoiceCase> {
protected:
    void SetUp() override
    {
        calls.clear();
        const char* display = GetParam().display;
        if (display != nullptr)
            ::setenv("TARVELL_DISPLAY", display, 1);
        else
            ::unsetenv("TARVELL_DISPLAY");
    }
    void TearDown() override { ::unsetenv("TARVELL_DISPLAY"); }
};

TEST_P(HostChoice, OpensTheHostAskedForOrTheFirstThatOpensAndSaysWhyNone)
{
    const ChoiceCase& c = GetParam();
    ::testing::internal::CaptureStderr();
    const std::unique_ptr<Host> host = open_graphics_host({"prog", ""}, c.hosts);
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, c.calls);
    if (c.opened != nullptr) {
        ASSERT_NE(host, nullptr) << message;
        EXPECT_STREQ(static_cast<const StandInHost&>(*host).name, c.opened);
    } else {
        EXPECT_EQ(host, nullptr);
    }
    EXPECT_EQ(message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostChoice,
    // clang-format off
    ::testing::Values(
        ChoiceCase{"asked_for", HOSTS, "near", {"near"}, "near", ""},
        ChoiceCase{"asked_for_only_by_name", HOSTS, "quiet", {"quiet"}, "quiet", ""},
        ChoiceCase{"asked_for_fails_alone", HOSTS, "far", {"far"}, nullptr, "prog: far is out of reach\n"},
        ChoiceCase{"unknown_name_lists_the_table", HOSTS, "window\x07", {}, nullptr,
                   "prog: TARVELL_DISPLAY must be quiet, far or near, not \"window\\x07\"\n"},
        ChoiceCase{"unset_takes_the_first_that_opens", HOSTS, nullptr, {"far?", "near?"}, "near?", ""},
        ChoiceCase{"empty_is_unset", HOSTS, "", {"far?", "near?"}, "near?", ""},
        ChoiceCase{"none_opens_every_reason_told", NONE_AUTOMATIC, nullptr, {"far?", "late?"}, nullptr,
                   "prog: no screen to show on (far: no far here; late: late\\x1B[2J); set TARVELL_DISPLAY=headless "
                   "to run without a screen\n"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& test) { return std::string(test.param.name); });
// clang-format on

TEST(BuiltGraphicsHosts, HeadlessOnlyByNameThenWindowThenTerminal)
{
    std::vector<std::string> names;
    std::vector<std::string> automatic;
    for (const HostEntry& host : built_graphics_hosts()) {
        names.emplace_back(host.name);
        EXPECT_NE(host.open, nullptr) << host.name;
        if (host.open_automatically != nullptr)
            automatic.emplace_back(host.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"headless", "window", "terminal"}));
    EXPECT_EQ(automatic, (std::vector<std::string>{"window", "terminal"}));
}

} // namespace
} // namespace tarvell
