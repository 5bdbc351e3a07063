// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/options.h"

#include <string_view>

namespace kx::tools {

const char *const kDecodeUsage =
    "usage: %s [--hex] [--flags NAME[,NAME...]] [--setmax TEXT] [--setmin TEXT] [--quiet] [FILE]\n"
    "       %s --usb FILE [--device BUS.DEV] [--flags ...] [--setmax TEXT] [--setmin TEXT]\n"
    "Decodes meter bytes from FILE (or standard input) with this build's data path and prints one\n"
    "JSON object per decoded frame.\n"
    "With --usb, FILE (\"-\" for standard input) holds the USB cable's input reports, gathered into\n"
    "frames as the window's \"USB Connect\" does: text of one report a line in hex (such as\n"
    "\"F2 5E 62 00 00 00 00 00\"), or a usbmon capture of Wireshark or tcpdump (pcap, pcapng) whose\n"
    "completed interrupt-IN transfers are replayed: those of --device BUS.DEV, or of the only\n"
    "device that sent any.\n";

namespace {

// Splits LIST at commas and looks each name up with profileFlagNamed, stopping at the first
// unknown name with its message. Flags are set on a default-constructed ProfileFlags, so the
// result holds only the named flags, not the build's defaults. For example, "a,b" sets a, leaves
// "b", then sets b and ends. A trailing comma, as in "a,", ends the loop after a without an error.
std::variant<meter::ProfileFlags, std::string> parseFlags(std::string_view list)
{
    meter::ProfileFlags flags;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        const std::optional<meter::ProfileFlag> flag = meter::profileFlagNamed(name);
        if (!flag)
            return "unknown profile flag '" + std::string(name) + "'";
        flags.set(*flag);
        // With no comma, the name above took the whole rest, so LIST is emptied to end the loop;
        // otherwise it moves past the comma.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return flags;
}

// The options being built, and whether an input was already named, so that a bare FILE and --usb
// FILE count against the same one-input limit.
struct Parsing {
    DecodeOptions options;
    bool haveInput = false;
};

// An option with a value takes it, or says what is wrong with it.
using TakeValue = std::optional<std::string> (*)(Parsing &parsing, const std::string &value);

// A second input is refused, whether it came as a bare argument or as --usb FILE.
std::optional<std::string> takeInput(Parsing &parsing, const std::string &input)
{
    if (parsing.haveInput)
        return "only one input file, please";
    parsing.haveInput = true;
    parsing.options.input = input;
    return std::nullopt;
}

// --usb FILE counts as the input, so "--usb a b" fails at b; on that error usb stays unset, but
// parsing stops anyway.
std::optional<std::string> takeUsb(Parsing &parsing, const std::string &value)
{
    if (std::optional<std::string> error = takeInput(parsing, value))
        return error;
    parsing.options.usb = true;
    return std::nullopt;
}

std::optional<std::string> takeDevice(Parsing &parsing, const std::string &value)
{
    parsing.options.device = parseUsbDeviceAddress(value);
    if (!parsing.options.device)
        return "'" + value + "' is not a device BUS.DEV, such as 1.5";
    return std::nullopt;
}

// Replaces the build's default flags as a whole rather than adding to them; given twice, the last
// --flags wins.
std::optional<std::string> takeFlags(Parsing &parsing, const std::string &value)
{
    auto flags = parseFlags(value);
    if (auto *error = std::get_if<std::string>(&flags))
        return *error;
    parsing.options.flags = std::get<meter::ProfileFlags>(flags);
    return std::nullopt;
}

// Any text is kept as given, and a repeated option overwrites the earlier value.
std::optional<std::string> takeSetmax(Parsing &parsing, const std::string &value)
{
    parsing.options.setmax = value;
    return std::nullopt;
}

std::optional<std::string> takeSetmin(Parsing &parsing, const std::string &value)
{
    parsing.options.setmin = value;
    return std::nullopt;
}

// Pointers to members let one loop set any of these bool fields; -h and --help set the same one.
constexpr struct {
    std::string_view name;
    bool DecodeOptions::*flag;
} kSwitches[] = {
    {"--help", &DecodeOptions::help},
    {"-h", &DecodeOptions::help},
    {"--hex", &DecodeOptions::hex},
    {"--quiet", &DecodeOptions::quiet},
};

constexpr struct {
    std::string_view name;
    TakeValue take;
} kValued[] = {
    {"--usb", takeUsb}, {"--device", takeDevice}, {"--flags", takeFlags}, {"--setmax", takeSetmax}, {"--setmin", takeSetmin},
};

// The option ARGV[I] with its value, if it takes one; I moves past what it used.
std::optional<std::string> takeOption(Parsing &parsing, int argc, char **argv, int &i)
{
    // Switches are tried first, then options with values; anything else starting with "--" is
    // unknown. Everything left, including "-" and single-dash words other than -h, is taken as the
    // input file.
    const std::string_view arg = argv[i];
    for (const auto &option : kSwitches) {
        if (option.name == arg) {
            parsing.options.*(option.flag) = true;
            return std::nullopt;
        }
    }
    for (const auto &option : kValued) {
        if (option.name != arg)
            continue;
        // The option was the last argument, so there is no value to take.
        if (i + 1 >= argc)
            return std::string(arg) + " needs a value";
        // ++i uses the next argument as the value, whatever it looks like, so "--setmax --hex"
        // sets setmax to "--hex", and the caller's loop steps past it.
        return option.take(parsing, argv[++i]);
    }
    if (arg.starts_with("--"))
        return "unknown option " + std::string(arg);
    return takeInput(parsing, std::string(arg));
}

} // namespace

// Starts at 1 to skip the program name and stops at the first error. The checks between options
// run only after every argument is read, so their order does not matter: "--device 1.5 --usb f" is
// accepted. --help does not end parsing early, so a bad argument still gives an error.
std::variant<DecodeOptions, std::string> parseDecodeOptions(int argc, char **argv)
{
    Parsing parsing;
    for (int i = 1; i < argc; ++i)
        if (std::optional<std::string> error = takeOption(parsing, argc, argv, i))
            return *error;
    const DecodeOptions &options = parsing.options;
    if (options.device && !options.usb)
        return std::string("--device goes with --usb");
    if (options.hex && options.usb)
        return std::string("--hex goes with meter bytes; --usb reads reports, in hex text or a capture");
    return options;
}

} // namespace kx::tools
