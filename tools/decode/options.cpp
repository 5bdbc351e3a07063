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
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return flags;
}

} // namespace

std::variant<DecodeOptions, std::string> parseDecodeOptions(int argc, char **argv)
{
    DecodeOptions options;
    bool haveInput = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--hex") {
            options.hex = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--usb" || arg == "--device") {
            const std::optional<std::string> text = value();
            if (!text)
                return std::string(arg) + " needs a value";
            if (arg == "--device") {
                options.device = parseUsbDeviceAddress(*text);
                if (!options.device)
                    return "'" + *text + "' is not a device BUS.DEV, such as 1.5";
            } else if (haveInput) {
                return std::string("only one input file, please");
            } else {
                options.usb = haveInput = true;
                options.input = *text;
            }
        } else if (arg == "--flags" || arg == "--setmax" || arg == "--setmin") {
            const std::optional<std::string> text = value();
            if (!text)
                return std::string(arg) + " needs a value";
            if (arg == "--flags") {
                auto flags = parseFlags(*text);
                if (auto *error = std::get_if<std::string>(&flags))
                    return *error;
                options.flags = std::get<meter::ProfileFlags>(flags);
            } else {
                (arg == "--setmax" ? options.setmax : options.setmin) = *text;
            }
        } else if (arg.starts_with("--")) {
            return "unknown option " + std::string(arg);
        } else if (haveInput) {
            return "only one input file, please";
        } else {
            options.input = arg;
            haveInput = true;
        }
    }
    if (options.device && !options.usb)
        return std::string("--device goes with --usb");
    if (options.hex && options.usb)
        return std::string("--hex goes with meter bytes; --usb reads reports, in hex text or a capture");
    return options;
}

} // namespace kx::tools
