/*
 * Walks argv with a cursor kept in the reader and sorts each argument into an operand or an entry
 * of the option table. The caller makes a reader with command_line_reader and calls read_argument
 * until it returns 0 or -1; the cursor, the "--" state and the options already given carry over
 * between calls in that reader. A fault comes back as text, which option_fault prints and turns
 * into an exit status.
 */
#include "platform/startup/command_line_options.hpp"

#include "platform/text/escaped_text.hpp"

#include <cstring>

namespace tarvell {

namespace {

// Longest piece of an argument quoted in a fault.
constexpr std::size_t QUOTED_ARGUMENT_MAX_BYTES = 40;

int long_option(std::span<const CommandOption> options, std::string_view name)
{
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (name == options[i].long_name)
            return static_cast<int>(i);
    }
    return -1;
}

int short_option(std::span<const CommandOption> options, char name)
{
    for (std::size_t i = 0; i < options.size(); ++i) {
        // An entry without a short name holds '\0', which must never match.
        if (options[i].short_name != '\0' && options[i].short_name == name)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

CommandLineReader command_line_reader(int argc, const char* const* argv, std::span<const CommandOption> options)
{
    CommandLineReader reader;
    reader.argc = argc;
    reader.argv = argv;
    reader.options = options;
    return reader;
}

std::string quoted_argument(const char* text)
{
    // Cut before escaping, so that no escape is split; the quoted text may therefore exceed 40
    // bytes.
    std::string quoted = escaped_text(std::string_view(text).substr(0, QUOTED_ARGUMENT_MAX_BYTES));
    if (std::strlen(text) > QUOTED_ARGUMENT_MAX_BYTES)
        quoted += "...";
    return "'" + quoted + "'";
}

std::int16_t read_argument(CommandLineReader& reader, CommandArgument& argument, std::string& fault)
{
    if (reader.next >= reader.argc || reader.argv[reader.next] == nullptr)
        return 0;
    const char* text = reader.argv[reader.next++];
    argument = CommandArgument{};
    // A lone "-" and an empty argument are operands.
    if (reader.operands_only || text[0] != '-' || text[1] == '\0') {
        argument.value = text;
        return 1;
    }
    if (std::strcmp(text, "--") == 0) {
        reader.operands_only = true;
        // Recurses once at most: with operands_only set, a second "--" is returned as an operand.
        return read_argument(reader, argument, fault);
    }
    const char* inline_value = nullptr;
    if (text[1] == '-') {
        // The first '=' splits, so "--name=a=b" gives the value "a=b".
        const char* equals = std::strchr(text, '=');
        const std::string_view name = equals != nullptr
                                          ? std::string_view(text + 2, static_cast<std::size_t>(equals - text - 2))
                                          : std::string_view(text + 2);
        argument.option = long_option(reader.options, name);
        // argument.spelled points into this buffer, so it holds only until the next option is
        // read.
        reader.spelled_buffer = "--" + std::string(name);
        argument.spelled = reader.spelled_buffer.c_str();
        if (equals != nullptr)
            inline_value = equals + 1;
    } else {
        // "-x", or "-xVALUE" for an option that takes a value.
        argument.option = short_option(reader.options, text[1]);
        reader.spelled_buffer = std::string("-") + text[1];
        argument.spelled = reader.spelled_buffer.c_str();
        // The rest is taken as it stands: "-o=x" gives "=x", and letters are not bundled, so "-ab"
        // is "-a" with the value "b".
        if (text[2] != '\0')
            inline_value = text + 2;
    }
    if (argument.option < 0) {
        fault = "unknown option " + quoted_argument(argument.spelled);
        return -1;
    }
    // Options past the 64th of a table are not checked for repeats.
    const std::uint64_t bit = argument.option < 64 ? std::uint64_t{1} << argument.option : 0;
    if ((reader.given & bit) != 0) {
        fault = "option " + quoted_argument(argument.spelled) + " given twice";
        return -1;
    }
    reader.given |= bit;
    const CommandOption& option = reader.options[static_cast<std::size_t>(argument.option)];
    if (option.value_name == nullptr) {
        // "--name=" counts as a value too, though an empty one.
        if (inline_value != nullptr) {
            fault = "option " + quoted_argument(argument.spelled) + " takes no value";
            return -1;
        }
        return 1;
    }
    if (inline_value != nullptr) {
        argument.value = inline_value;
        return 1;
    }
    if (reader.next >= reader.argc || reader.argv[reader.next] == nullptr) {
        fault = "option " + quoted_argument(argument.spelled) + " needs a value (" + option.value_name + ")";
        return -1;
    }
    // Taken even when it starts with "-": "-o --hole" gives "-o" the value "--hole".
    argument.value = reader.argv[reader.next++];
    return 1;
}

int option_fault(std::FILE* err, const char* program, const std::string& fault)
{
    std::fprintf(err, "%s: %s; see '%s --help'\n", program, escaped_text(fault).c_str(), program);
    return OPTION_FAULT_STATUS;
}

// Signs and spaces are refused and leading zeros accepted; number is left untouched on failure.
std::int16_t read_whole_number(const char* text, std::int32_t low, std::int32_t high, std::int32_t& number)
{
    if (text == nullptr || text[0] == '\0')
        return 0;
    std::int64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        value = value * 10 + (*c - '0');
        // Checked at every digit, so a long run of digits cannot overflow value: with high 16,
        // "170" stops at 17.
        if (value > high)
            return 0;
    }
    if (value < low)
        return 0;
    number = static_cast<std::int32_t>(value);
    return 1;
}

} // namespace tarvell
