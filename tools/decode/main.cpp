// SPDX-License-Identifier: GPL-3.0-or-later
// kx52b-40k-decode / kx52b-4k-decode: the build's data path on recorded meter bytes.
#include "tools/decode/decode_session.h"
#include "tools/decode/input.h"
#include "tools/decode/line_output.h"
#include "tools/decode/options.h"
#include "tools/decode/port_input.h"
#include "tools/decode/usb_input.h"
#include "tools/mqtt/mqtt_publishing.h"

#include <cstdio>
#include <iostream>

namespace {

// Every failure of the tool prints "program: message" on standard error and exits with status 2.
int fail(const char *program, const std::string &message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace kx::tools;
    const char *program = argv[0];
    // Each option set is parsed in turn, and the first one that fails ends the program with its
    // message.
    auto portOptions = takePortOptions(argc, argv);
    if (auto *error = std::get_if<std::string>(&portOptions))
        return fail(program, *error);
    auto mqttOptions = kx::mqtt::takeMqttOptions(argc, argv);
    if (auto *error = std::get_if<std::string>(&mqttOptions))
        return fail(program, *error);
    auto parsed = parseDecodeOptions(argc, argv);
    if (auto *error = std::get_if<std::string>(&parsed))
        return fail(program, *error);
    const DecodeOptions &options = std::get<DecodeOptions>(parsed);
    // Help prints the usage of all three option sets and exits 0 before any input is opened.
    if (options.help) {
        std::printf(kDecodeUsage, program, program);
        std::fputs(kPortUsage, stdout);
        std::fputs(kx::mqtt::kMqttUsage, stdout);
        return 0;
    }
    PortInput port(std::get<PortOptions>(portOptions));
    // A port rules out both USB and a named file, so there is never more than one source of bytes.
    if (port.wanted() && (options.usb || !options.input.empty()))
        return fail(program, "read a port or a file, not both");
    // The line limit comes from the port options' frames count; 0 leaves the output unlimited.
    LineOutput output(std::cout, options.quiet, std::get<PortOptions>(portOptions).frames);
    // Session lines go through output, which applies the limit and sends each line to standard
    // output, the broker, or both.
    auto created = DecodeSession::create(options, [&](const std::string &json, bool failed) { output.line(json, failed); });
    if (auto *error = std::get_if<std::string>(&created))
        return fail(program, *error);
    DecodeSession &session = *std::get<std::unique_ptr<DecodeSession>>(created);

    std::unique_ptr<kx::mqtt::MqttPublishing> broker;
    // A broker is started only when a URL is given; its own messages go to standard error under
    // the program's name.
    if (const auto &mqtt = std::get<kx::mqtt::MqttOptions>(mqttOptions); mqtt.url) {
        auto started = kx::mqtt::MqttPublishing::start(mqtt, port.port(), [program](const std::string &line) {
            std::fprintf(stderr, "%s: %s\n", program, line.c_str());
        });
        if (auto *error = std::get_if<std::string>(&started))
            return fail(program, *error);
        broker = std::move(std::get<std::unique_ptr<kx::mqtt::MqttPublishing>>(started));
        // output keeps a raw pointer into broker, so broker must outlive every call to
        // output.line().
        output.setBroker(&broker->output());
    }

    std::optional<std::string> error;
    // The source is exactly one of: a port, the USB adapter's reports, or a file or standard
    // input.
    if (port.wanted()) {
        error = port.run(session, options.flags, output);
    } else if (options.usb) {
        error = readUsbInput(options.input, options.device, [&](std::span<const std::uint8_t> report) {
            session.feedUsbReport(report);
            // Flushing after each report shows a live stream's lines as they are decoded.
            output.flush();
        });
    } else {
        // A file is handed over one byte per block, so that a failed frame never costs the frames
        // after it (a serial block would lose its rest).
        error = readInput(options.input, options.hex, [&](std::span<const std::uint8_t> bytes) {
            for (const std::uint8_t &byte : bytes)
                session.feed(&byte, 1);
            // Flushed once per run read, not per byte, so lines appear as input arrives without a
            // flush for every byte.
            output.flush();
        });
    }
    // What was read before a failure goes to the broker all the same.
    if (broker)
        broker->finish();
    if (error)
        return fail(program, *error);
    // A write error on standard output, such as a closed pipe, shows in the stream state and
    // becomes exit status 2.
    std::cout.flush();
    return std::cout ? 0 : fail(program, "cannot write the output");
}
