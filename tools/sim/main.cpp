// SPDX-License-Identifier: GPL-3.0-or-later
// kx52b-sim: plays a meter on a pseudo-terminal. The first line of standard output is the path of
// the pty's slave side, the port the programs open; frames follow once a program has it open.

#include "meter/integer_text.h"
#include "tools/common/tool_text.h"
#include "tools/sim/frames.h"
#include "tools/sim/meter_pty.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <thread>

namespace {

using kx::sim::Family;
using kx::sim::Frame;

constexpr const char *kUsage =
    "usage: kx52b-sim [--help] [--family segment|line|five-digit] [--frames-file FILE] [--interval MS]\n"
    "                 [--baud N] [--fast] [--count N] [--log FILE]\n"
    "  --family       frame family (default five-digit, the 40000-count meter; segment is the\n"
    "                 4000-count meter's, line the 4000-count carriage-return family)\n"
    "  --frames-file  frames to send instead of the built-in sweep: one a line, as the digits a\n"
    "                 receiver keeps (e.g. 123452101DA) or as hex bytes (e.g. 0A 31 32 0D)\n"
    "  --interval     milliseconds from one frame to the next (default 500)\n"
    "  --baud         pace the bytes as a line at this rate carries them (default 2400; 0: at once)\n"
    "  --fast         --interval 0 --baud 0\n"
    "  --count        stop after N frames, once the reader has closed the port or 5 s have\n"
    "                 passed (default: repeat for ever)\n"
    "  --log          write each frame sent as a JSON line: LastFrame, and for the built-in\n"
    "                 sweep the DisplayText and UnitText the meter shows\n";

// Zero in intervalMs or baud means no pause. Zero in count means the frames repeat for ever. The
// defaults match the usage text.
struct Options {
    Family family = Family::FiveDigit;
    std::string framesFile;
    std::string logFile;
    int intervalMs = 500;
    int baud = 2400;
    int count = 0;
};

int usageError(const std::string &message)
{
    std::cerr << "kx52b-sim: " << message << "\n" << kUsage;
    return 2;
}

// Returns the error text, or nothing on success. Arguments are taken in order, so "--fast --baud
// 9600" ends with an interval of 0 and a baud of 9600. Every option except --fast consumes the
// next argument as its value.
std::optional<std::string> parseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fast") {
            options.intervalMs = 0;
            options.baud = 0;
            continue;
        }
        // This is checked before the option is recognised, so a lone unknown word at the end is
        // reported as a missing value rather than as an unknown option.
        if (i + 1 >= argc)
            return "unknown option or missing value: " + arg;
        const std::string value = argv[++i];
        if (arg == "--family") {
            const auto family = kx::sim::familyFromName(value);
            if (!family)
                return "unknown family '" + value + "'";
            options.family = *family;
        } else if (arg == "--frames-file") {
            options.framesFile = value;
        } else if (arg == "--log") {
            options.logFile = value;
        } else if (arg == "--interval" || arg == "--baud" || arg == "--count") {
            const auto number = kx::meter::parseInteger(value);
            if (!number || *number < 0)
                return number ? arg + " must not be negative" : kx::meter::notIntegerMessage(value);
            (arg == "--interval" ? options.intervalMs : arg == "--baud" ? options.baud : options.count) = *number;
        } else {
            return "unknown option " + arg;
        }
    }
    return std::nullopt;
}

// Each whitespace-separated token must be exactly two hex digits. For example, "0A 31 32 0D"
// becomes the four bytes 0x0A, 0x31, 0x32, 0x0D. One bad token rejects the whole line.
std::optional<std::string> hexBytes(const std::string &line)
{
    std::istringstream in(line);
    std::string pair;
    std::string bytes;
    while (in >> pair) {
        if (pair.size() != 2 || !std::isxdigit(static_cast<unsigned char>(pair[0]))
            || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return std::nullopt;
        bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
    }
    return bytes;
}

// Appends frames to the vector and stops at the first bad line, returning a "file:line" message.
// Line numbers count blank and comment lines too. Stripping trailing whitespace also removes the
// CR of CRLF files. A line containing a space is read as hex bytes; any other line is read as
// digit text for the chosen family.
std::optional<std::string> readFramesFile(const Options &options, std::vector<Frame> &frames)
{
    std::ifstream in(options.framesFile);
    if (!in)
        return "cannot read " + options.framesFile;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        std::optional<Frame> frame;
        if (line.find(' ') != std::string::npos) {
            if (auto bytes = hexBytes(line))
                frame = Frame{*bytes, {}, {}, {}};
        } else {
            frame = kx::sim::frameFromDigits(options.family, line);
        }
        if (!frame)
            return options.framesFile + ":" + std::to_string(number) + ": not a frame of this family: " + line;
        frames.push_back(*frame);
    }
    // The send loop indexes frames modulo their count, so at least one frame is required.
    if (frames.empty())
        return options.framesFile + " holds no frames";
    return std::nullopt;
}

// Writes one JSON object per line. DisplayText and UnitText appear only when displayText is set.
// The line is flushed, so anyone following the log sees each frame as it is sent.
void logFrame(std::ostream &log, const Frame &frame)
{
    std::string line = "{\"LastFrame\":";
    kx::tools::appendJsonString(line, frame.lastFrame);
    if (!frame.displayText.empty()) {
        line += ",\"DisplayText\":";
        kx::tools::appendJsonString(line, frame.displayText);
        line += ",\"UnitText\":";
        kx::tools::appendJsonString(line, frame.unitText);
    }
    line += ",\"bytes\":";
    kx::tools::appendJsonString(line, kx::tools::hexBytes(frame.bytes));
    log << line << "}\n" << std::flush;
}

} // namespace

int main(int argc, char **argv)
{
    // "--help" is honoured only on its own. Next to other arguments, parseOptions rejects it as an
    // unknown option or as a value.
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::cout << kUsage;
        return 0;
    }
    Options options;
    if (const auto error = parseOptions(argc, argv, options))
        return usageError(*error);

    std::vector<Frame> frames;
    if (options.framesFile.empty()) {
        frames = kx::sim::builtInScenario(options.family);
    } else if (const auto error = readFramesFile(options, frames)) {
        std::cerr << "kx52b-sim: " << *error << "\n";
        return 2;
    }
    std::ofstream log;
    if (!options.logFile.empty()) {
        // Truncating means each run starts a fresh log.
        log.open(options.logFile, std::ios::trunc);
        if (!log) {
            std::cerr << "kx52b-sim: cannot write " << options.logFile << "\n";
            return 2;
        }
    }

    kx::sim::MeterPty pty;
    if (const std::string error = pty.open(); !error.empty()) {
        std::cerr << "kx52b-sim: cannot open a pseudo-terminal: " << error << "\n";
        // Exit status 1 marks a system failure; 2 marks bad options or input.
        return 1;
    }
    // std::endl flushes, so a program reading this output through a pipe gets the port path
    // straight away.
    std::cout << pty.slavePath() << std::endl;

    const auto interval = std::chrono::milliseconds(options.intervalMs);
    int sent = 0;
    // Frames wrap around. With three frames and --count 7, frames 0, 1, 2, 0, 1, 2, 0 are sent.
    // Only frames handed over whole count toward the limit.
    for (std::size_t next = 0; options.count == 0 || sent < options.count; next = (next + 1) % frames.size()) {
        pty.waitForReader();
        const auto start = std::chrono::steady_clock::now();
        const Frame &frame = frames[next];
        // After a failed write the loop still advances next, so the dropped frame is skipped
        // rather than retried.
        if (!pty.writeFrame(frame.bytes, static_cast<unsigned>(options.baud)))
            continue; // nobody took it; the next reader starts afresh
        ++sent;
        if (log.is_open())
            logFrame(log, frame);
        // The interval runs from the start of the write, so the time spent writing is part of it.
        // Eleven bytes at 2400 baud take about 46 ms, which leaves about 454 ms of a 500 ms
        // interval. If the write overran the interval, there is no pause at all.
        std::this_thread::sleep_until(start + interval);
    }
    // This is reached only when --count is set.
    pty.waitForReaderToLeave(std::chrono::seconds(5));
    return 0;
}
