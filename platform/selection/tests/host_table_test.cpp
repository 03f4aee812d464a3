// The host table the build wrote, against itself and against what the
// documents say: every host named once, each use's table the hosts of that
// use by place, and the host lists of --help, the man pages and the README
// the table's graphics hosts.

#include "platform/command_line_help.hpp"
#include "platform/selection/host_list.hpp"
#include "platform/selection/host_table.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tarvell {
namespace {

std::vector<std::string> names_of(std::span<const HostEntry> hosts)
{
    std::vector<std::string> names;
    for (const HostEntry& host : hosts)
        names.emplace_back(host.name);
    return names;
}

std::vector<std::string> listed(const std::string& use)
{
    std::vector<std::string> names;
    // The list's own order is kept, so comparing with a table checks the order as well as the
    // names.
    for (const HostListing& host : BUILT_HOST_LIST)
        if (use == host.use)
            names.emplace_back(host.name);
    return names;
}

// "window|terminal|headless" as its words.
std::vector<std::string> split_names(const std::string& text)
{
    std::vector<std::string> names;
    // Whatever is not a lower-case letter separates names, so bars, commas and markup all drop
    // out.
    const std::regex word("[a-z]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        names.push_back(it->str());
    return names;
}

std::vector<std::string> lines_of(const std::string& path)
{
    std::ifstream file(std::string(TARVELL_SOURCE_DIR) + "/" + path);
    // A file that cannot be opened fails the test here but still returns, with no lines.
    EXPECT_TRUE(file.good()) << path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The man page and README tests compare with this list, and the first test pins its order.
const std::vector<std::string> HELP_ORDER = split_names(TARVELL_GRAPHICS_HOST_NAMES);

TEST(HostTable, NamesEveryHostOnceAndEachUseByPlace)
{
    std::set<std::string> names;
    for (const HostListing& host : BUILT_HOST_LIST) {
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(names.insert(host.name).second) << host.name << " twice";
        EXPECT_STRNE(host.help, "") << host.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"console", "headless", "terminal", "web", "window"}));
    EXPECT_EQ(names_of(built_graphics_hosts()), listed("graphics"));
    EXPECT_EQ(names_of(built_text_hosts()), listed("text"));
    for (std::span<const HostEntry> table : {built_graphics_hosts(), built_text_hosts()}) {
        // Starting from 0 lets hosts asked for by name only come first; after a host with place 1,
        // another with place 0 fails.
        int place = 0;
        for (const HostEntry& host : table) {
            EXPECT_GE(host.place, place) << host.name << " out of place";
            place = host.place;
            // The two fields must agree: a host has an automatic opener exactly when it has a
            // place above 0.
            EXPECT_EQ(host.open_automatically != nullptr, host.place > 0) << host.name;
        }
    }
    // --help lists them by place, those asked for by name only last.
    EXPECT_EQ(HELP_ORDER, (std::vector<std::string>{"window", "terminal", "headless"}));
    EXPECT_NE(std::string(GRAPHICS_SETTINGS_HELP).find(std::string("TARVELL_DISPLAY=") + TARVELL_GRAPHICS_HOST_NAMES),
              std::string::npos);
}

TEST(HostTable, ManPagesListTheGraphicsHosts)
{
    for (const char* page : {"man/vendrall.1.scd", "man/courseutil.1.scd"}) {
        std::vector<std::vector<std::string>> lists;
        for (const std::string& line : lines_of(page)) {
            const std::size_t at = line.find("TARVELL_DISPLAY*=");
            // The text searched for is 17 characters long, so at + 17 is just behind the "=".
            // Every lower-case word after it on the line counts as a host name.
            if (at != std::string::npos)
                lists.push_back(split_names(line.substr(at + 17)));
        }
        // This has to stop the test, because lists[0] is read next.
        ASSERT_EQ(lists.size(), 1u) << page << ": one TARVELL_DISPLAY=... line";
        EXPECT_EQ(lists[0], HELP_ORDER) << page;
    }
}

TEST(HostTable, ReadmeTableHoldsTheGraphicsHosts)
{
    const std::vector<std::string> lines = lines_of("README.md");
    std::vector<std::string> rows;
    bool in_table = false;
    // Matches a table row whose first cell is a single lower-case word in backquotes, and captures
    // that word.
    const std::regex row("^\\| `([a-z]+)` \\|.*");
    for (const std::string& line : lines) {
        if (line.starts_with("| `TARVELL_DISPLAY` |")) {
            in_table = true;
            continue;
        }
        // Skips everything up to the heading row, and the rule of dashes below it.
        if (!in_table || line.starts_with("|---"))
            continue;
        std::smatch match;
        // The first line of another shape ends the table, so rows of later tables are not counted.
        if (!std::regex_match(line, match, row))
            break;
        rows.push_back(match[1]);
    }
    // Sets are compared because the README may list the hosts in another order; the count below
    // then catches a host listed twice.
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()),
              std::set<std::string>(HELP_ORDER.begin(), HELP_ORDER.end()));
    EXPECT_EQ(rows.size(), HELP_ORDER.size()) << "each host once";
}

} // namespace
} // namespace tarvell
