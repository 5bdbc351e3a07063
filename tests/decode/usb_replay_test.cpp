// SPDX-License-Identifier: GPL-3.0-or-later
// The headless decoders replaying the USB cable's reports with --usb: from text and from usbmon
// captures as tcpdump (pcap) and Wireshark (pcapng) write them, checked against the same meter
// bytes read as serial bytes, and against what Wireshark's tshark reads in the captures.
#include "tests/decode/usbmon_captures.h"
#include "tests/support/adapter_reports.h"
#include "tests/support/decode_run.h"
#include "tools/sim/frames.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kx::tools {
namespace {

using test::Bytes;
using test::UsbmonEvent;
using kx::test::decode;
using kx::test::DecodeRun;

// Bus 1, device 5. The --device arguments refer to it as "1.5".
constexpr UsbDeviceAddress kAdapter{1, 5};

// A meter's frames as each decoder reads them: the serial bytes, and the reports the adapter
// relays them in, an idle report after each frame.
struct MeterStream {
    QString decoder;
    // frames counts the scenario's frames, so it equals the decoders' expected number of output
    // lines.
    std::size_t frames = 0;
    // The serial bytes as hex text, in the form --hex reads.
    QByteArray serialHex;
    std::vector<Bytes> reports;
};

// Both forms of the stream are built from the simulator's built-in scenario for the given family,
// so they carry the same meter bytes.
MeterStream meterStream(const char *decoder, sim::Family family)
{
    MeterStream stream;
    stream.decoder = decoder;
    // The line receiver starts a frame at a line feed; the adapter sends the line as the meter does,
    // the line feed last, and the idle gap ends it.
    std::string serial = family == sim::Family::FiveDigit ? "\n" : "";
    for (const sim::Frame &frame : sim::builtInScenario(family)) {
        serial += frame.bytes;
        // adapterReports splits one frame into the reports the adapter relays, ending with an idle
        // report. For the segment family, the bad-input test shows three reports per frame.
        for (const Bytes &report : link::test::adapterReports(frame.bytes))
            stream.reports.push_back(report);
        ++stream.frames;
    }
    // Each byte becomes two lowercase hex digits and a space, so 0x0A gives "0a ". The uint8 cast
    // keeps bytes above 0x7F from turning negative.
    for (const char byte : serial)
        stream.serialHex += QByteArray::number(static_cast<std::uint8_t>(byte), 16).rightJustified(2, '0') + ' ';
    return stream;
}

// The streams are built once per test process and shared by all tests. back() is the
// segment-family (4K) stream.
const std::vector<MeterStream> &meterStreams()
{
    static const std::vector<MeterStream> streams = {
        meterStream(KX52B_DECODE_40K, sim::Family::FiveDigit),
        meterStream(KX52B_DECODE_4K, sim::Family::Segment),
    };
    return streams;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields empty bytes rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One line per report, in uppercase hex separated by spaces, so {0xF0, 0, …} becomes "F0 00 00 00
// 00 00 00 00".
QByteArray reportLines(const std::vector<Bytes> &reports)
{
    QByteArray text;
    for (const Bytes &report : reports)
        text += QByteArray(reinterpret_cast<const char *>(report.data()), static_cast<qsizetype>(report.size()))
                    .toHex(' ')
                    .toUpper() +
                '\n';
    return text;
}

// Another device on the bus that sends input reports: a mouse.
std::vector<UsbmonEvent> mouseTraffic(UsbDeviceAddress mouse, std::size_t reports)
{
    // Each event is a completion ('C') on IN endpoint 0x81 with status 0 and four data bytes. The
    // loop index in the second byte makes the reports differ.
    std::vector<UsbmonEvent> events;
    for (std::size_t i = 0; i < reports; ++i)
        events.push_back({mouse, 'C', 1, 0x81, 0, {0x00, static_cast<std::uint8_t>(i), 0xFF, 0x00}, {}});
    return events;
}

// Traffic that is no input report and must not reach the meter's frames: a memory stick's bulk
// transfers, and the adapter's reports that ended in an error.
std::vector<UsbmonEvent> otherTraffic()
{
    // The first event is a bulk transfer from device 2.7 with 512 bytes. The other two are adapter
    // completions with negative statuses, one carrying data and one empty.
    const Bytes junk = {0xF7, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    return {
        {{2, 7}, 'C', 3, 0x82, 0, Bytes(512, 0xAB), {}},
        {kAdapter, 'C', 1, 0x81, -71, junk, {}},
        {kAdapter, 'C', 1, 0x81, -2, {}, {}},
    };
}

// Events of A with those of B woven in, one of B after every STEP of A.
std::vector<UsbmonEvent> woven(const std::vector<UsbmonEvent> &a, const std::vector<UsbmonEvent> &b, std::size_t step)
{
    // For example, with five events in a, three in b and a step of 2, the result is a0 a1 b0 a2 a3
    // b1 a4 b2. Any events of b left over are appended at the end.
    std::vector<UsbmonEvent> events;
    std::size_t next = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        events.push_back(a[i]);
        if (i % step == step - 1 && next < b.size())
            events.push_back(b[next++]);
    }
    // The index is cast to a signed type for iterator arithmetic.
    events.insert(events.end(), b.begin() + static_cast<long>(next), b.end());
    return events;
}

class UsbReplay : public ::testing::Test {
protected:
    // dir_ is a fresh temporary directory for each test and is removed with the fixture. Names
    // reused in a loop overwrite the earlier files.
    QString path(const QString &name) const { return dir_.filePath(name); }

    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    using Writer = std::string (*)(const std::string &, int, const std::vector<test::CapturedPacket> &);
    // The writer returns an empty string on success. The default is pcapng with the link type
    // whose usbmon header is 64 bytes, while kLinkTypeUsbLinux gives the 48-byte header form.
    QString capture(const QString &name, const std::vector<test::CapturedPacket> &packets,
                    Writer writer = &test::writePcapng, int linkType = kLinkTypeUsbLinuxMmapped) const
    {
        const std::string error = writer(path(name).toStdString(), linkType, packets);
        EXPECT_EQ(error, "");
        return path(name);
    }
    // Events are first turned into packets for the same link type the file will declare.
    QString capture(const QString &name, const std::vector<UsbmonEvent> &events, Writer writer = &test::writePcapng,
                    int linkType = kLinkTypeUsbLinuxMmapped) const
    {
        return capture(name, test::capturedPackets(linkType, events), writer, linkType);
    }

    // A refusal means exit status 2 and exactly one line on standard error containing the message.
    // Lines already written to standard output are checked by the callers.
    static void expectRefusal(const DecodeRun &run, const std::string &message)
    {
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_NE(run.err.toStdString().find(message), std::string::npos) << run.err.toStdString();
    }

    QTemporaryDir dir_;
};

// The decode of the serial hex is the reference, and every USB input form must produce
// byte-identical standard output.
TEST_F(UsbReplay, TheSameMeterBytesGiveTheSameLinesAsTextAsCapturesAndAsSerialBytes)
{
    for (const MeterStream &stream : meterStreams()) {
        SCOPED_TRACE(stream.decoder.toStdString());
        const DecodeRun serial = decode(stream.decoder, {"--hex", write("serial.hex", stream.serialHex)});
        ASSERT_EQ(serial.exitCode, 0) << serial.err.toStdString();
        ASSERT_EQ(static_cast<std::size_t>(serial.out.count('\n')), stream.frames);
        // The reference must hold no error lines, or an equal USB output would prove nothing.
        ASSERT_FALSE(serial.out.contains("\"error\": \"")) << "the scenario's frames all decode";

        // After every 40 adapter events, one event of the other traffic is inserted. None of it is
        // an input report from another device, so no --device is needed here.
        const std::vector<UsbmonEvent> events = woven(test::adapterTraffic(kAdapter, stream.reports), otherTraffic(), 40);
        const QString text = write("reports.txt", reportLines(stream.reports));
        const QString pcap = capture("usb.pcap", events, &test::writePcap);
        const struct {
            const char *what;
            QStringList arguments;
            QByteArray standardInput;
        } inputs[] = {
            {"text", {"--usb", text}, {}},
            {"text on standard input", {"--usb", "-"}, fileBytes(text)},
            {"pcap", {"--usb", pcap}, {}},
            {"pcap, 48-byte headers", {"--usb", capture("usb48.pcap", events, &test::writePcap, kLinkTypeUsbLinux)}, {}},
            {"pcapng", {"--usb", capture("usb.pcapng", events)}, {}},
            {"pcapng, 48-byte headers",
             {"--usb", capture("usb48.pcapng", events, &test::writePcapng, kLinkTypeUsbLinux)}, {}},
            {"pcap on standard input, with --device", {"--usb", "-", "--device", "1.5"}, fileBytes(pcap)},
        };
        for (const auto &input : inputs) {
            SCOPED_TRACE(input.what);
            const DecodeRun usb = decode(stream.decoder, input.arguments, input.standardInput);
            EXPECT_EQ(usb.exitCode, 0) << usb.err.toStdString();
            EXPECT_EQ(usb.out, serial.out);
        }
    }
}

// Once a second device sends input reports, the decoder needs --device, and a named device must be
// one that sent input reports.
TEST_F(UsbReplay, DevicePicksTheAdapterAmongDevicesThatSendInputReports)
{
    const MeterStream &stream = meterStreams().back();
    // A mouse at 1.3 with 50 reports is woven in, one after every seven adapter events.
    const std::vector<UsbmonEvent> events =
        woven(test::adapterTraffic(kAdapter, stream.reports), mouseTraffic({1, 3}, 50), 7);
    const QString file = capture("two.pcapng", events);

    const DecodeRun several = decode(stream.decoder, {"--usb", file});
    // The choice is made before any frame is decoded, so a refused run prints no frame lines.
    expectRefusal(several, "input reports of several devices (1.3, 1.5); pick one with --device BUS.DEV");
    EXPECT_TRUE(several.out.isEmpty()) << "nothing is decoded before the choice fails";

    const DecodeRun unknown = decode(stream.decoder, {"--usb", file, "--device", "1.9"});
    expectRefusal(unknown, "device 1.9 sent no input reports; devices that did: 1.3, 1.5");
    EXPECT_TRUE(unknown.out.isEmpty());

    const DecodeRun adapter = decode(stream.decoder, {"--usb", file, "--device", "1.5"});
    EXPECT_EQ(adapter.exitCode, 0) << adapter.err.toStdString();
    // The text replay of the same reports is the reference for the chosen device's output.
    const DecodeRun text = decode(stream.decoder, {"--usb", write("reports.txt", reportLines(stream.reports))});
    EXPECT_EQ(adapter.out, text.out);
    EXPECT_EQ(static_cast<std::size_t>(adapter.out.count('\n')), stream.frames);
}

TEST_F(UsbReplay, BadInputIsOneLineOnStandardErrorAndStatusTwoAfterTheFramesBeforeIt)
{
    const MeterStream &stream = meterStreams().back();
    // The first two frames and their idle reports, then the fault.
    const std::vector<Bytes> twoFrames(stream.reports.begin(), stream.reports.begin() + 6);
    ASSERT_EQ(twoFrames[2], (Bytes{0xF0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(twoFrames[5], (Bytes{0xF0, 0, 0, 0, 0, 0, 0, 0}));
    std::vector<UsbmonEvent> healthy = test::adapterTraffic(kAdapter, stream.reports);
    // 2 + 2 × 6 = 14 events. The control case below shows that the first two events carry no input
    // report, and the faulty event becomes packet 15, which is the number the messages expect.
    const std::size_t faultAt = 2 + 2 * twoFrames.size(); // the events before the third frame
    healthy.resize(faultAt);
    std::vector<UsbmonEvent> oversize = healthy;
    oversize.push_back({kAdapter, 'C', 1, 0x81, 0, Bytes(9, 0xF1), {}});
    std::vector<UsbmonEvent> cutByKernel = healthy;
    // The last field gives the report's full length of 8 while only 3 data bytes are kept.
    cutByKernel.push_back({kAdapter, 'C', 1, 0x81, 0, {0xF7, 0x11, 0x22}, 8});

    std::vector<test::CapturedPacket> cutBySnapshot = test::capturedPackets(kLinkTypeUsbLinuxMmapped, healthy);
    cutBySnapshot.push_back(test::capturedPackets(kLinkTypeUsbLinuxMmapped, {{kAdapter, 'C', 1, 0x81, 0, Bytes(8, 0xF7), {}}})[0]);
    // 64 header bytes plus 3 data bytes, so the snapshot holds 3 of the report's 8 bytes.
    cutBySnapshot.back().bytes.resize(64 + 3);
    std::vector<test::CapturedPacket> shortHeader = test::capturedPackets(kLinkTypeUsbLinuxMmapped, healthy);
    // A 30-byte packet, shorter than the 64-byte header, both as stored and as captured.
    shortHeader.push_back({Bytes(30, 0), 30});

    const QString whole = capture("whole.pcap", test::capturedPackets(kLinkTypeUsbLinuxMmapped, healthy), &test::writePcap);
    QByteArray cutFile = fileBytes(whole);
    // Cutting 20 bytes damages packet 14, the last one. The expected single output line shows that
    // the second frame is not emitted once its last packet is lost.
    cutFile.chop(20); // in the middle of the last packet's data
    const QByteArray text = reportLines(twoFrames);
    const QString number = QString::number(faultAt + 1);

    const struct {
        const char *what;
        QStringList arguments;
        std::string message;
        // lines is the number of frame lines expected before the refusal: 2 after two whole
        // frames, 0 for faults found in the file header or before the decoder commits to a device.
        std::size_t lines;
    } cases[] = {
        {"a report longer than the adapter's", {"--usb", capture("oversize.pcapng", oversize)},
         "oversize.pcapng: packet " + number.toStdString() + ": a report of 9 bytes, longer than the adapter's 8", 2},
        {"a report the kernel kept part of", {"--usb", capture("kernel-cut.pcap", cutByKernel, &test::writePcap)},
         "packet " + number.toStdString() + ": a report cut short: 3 of its 8 bytes captured", 2},
        {"a report the snapshot length cut", {"--usb", capture("snapshot-cut.pcapng", cutBySnapshot)},
         "packet " + number.toStdString() + ": a report cut short: 3 of its 8 bytes captured", 2},
        {"a packet shorter than its header", {"--usb", capture("short-header.pcap", shortHeader, &test::writePcap)},
         "packet " + number.toStdString() + ": 30 bytes, shorter than the 64-byte usbmon header", 2},
        {"a file that ends inside a packet", {"--usb", write("truncated.pcap", cutFile), "--device", "1.5"},
         "packet " + QString::number(faultAt).toStdString() + ": truncated dump file", 1},
        {"the same without the device named", {"--usb", write("truncated.pcap", cutFile)},
         "packet " + QString::number(faultAt).toStdString() + ": truncated dump file", 1},
        {"a line longer than the adapter's report", {"--usb", write("long.txt", text + "F1 00 00 00 00 00 00 00 00\n")},
         "long.txt: line 7: a report of 9 bytes, longer than the adapter's 8", 2},
        {"a line that is no report", {"--usb", write("bad.txt", text + "F1 0G\n")},
         "bad.txt: line 7: '0G' is not a two-digit hex byte", 2},
        {"not a capture", {"--usb", write("picture.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR")},
         "picture.png: neither a usbmon capture (pcap, pcapng) nor adapter reports in hex text", 0},
        {"a capture whose file header is cut", {"--usb", write("header.pcap", QByteArray("\xD4\xC3\xB2\xA1\x02\x00", 6))},
         "header.pcap: truncated dump file", 0},
        {"a capture of another link", {"--usb", capture("ethernet.pcap", std::vector<test::CapturedPacket>{{Bytes(60, 0), 60}}, &test::writePcap, 1)},
         "ethernet.pcap: link type EN10MB (1), not a capture of Linux usbmon", 0},
        {"a capture without input reports", {"--usb", capture("control.pcapng", std::vector<UsbmonEvent>(healthy.begin(), healthy.begin() + 2))},
         "control.pcapng: no device sent input reports", 0},
        {"a capture on standard input without --device", {"--usb", "-"}, "standard input: a capture that cannot be read twice needs --device BUS.DEV", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Cases whose last argument is "-" get the whole pcap on standard input. Without --device,
        // that input is refused before any frame is read.
        const QByteArray standardInput = c.arguments.last() == "-" ? fileBytes(whole) : QByteArray();
        const DecodeRun run = decode(stream.decoder, c.arguments, standardInput);
        expectRefusal(run, c.message);
        EXPECT_EQ(static_cast<std::size_t>(run.out.count('\n')), c.lines);
    }
}

// tshark, Wireshark's reader, finds in the test's captures the USB events they were written from.
TEST_F(UsbReplay, TsharkReadsTheTestCapturesAsWritten)
{
    // Two adapter reports and two mouse reports from device 3.12, one mouse event after every two
    // adapter events.
    const std::vector<UsbmonEvent> events = woven(
        test::adapterTraffic(kAdapter, {{0xF2, 0x5E, 0x62, 0, 0, 0, 0, 0}, {0xF0, 0, 0, 0, 0, 0, 0, 0}}),
        mouseTraffic({3, 12}, 2), 2);
    QByteArray expected;
    // One tab-separated line per event, in the order of tshark's -e fields. Transfer type and
    // endpoint are two-digit lowercase hex after "0x", and the data length is the count of data
    // bytes.
    for (const UsbmonEvent &e : events)
        expected += QStringLiteral("%1\t%2\t'%3'\t0x%4\t0x%5\t%6\t%7\n")
                        .arg(e.device.bus)
                        .arg(e.device.device)
                        .arg(QChar(e.event))
                        .arg(e.transferType, 2, 16, QChar('0'))
                        .arg(e.endpoint, 2, 16, QChar('0'))
                        .arg(e.status)
                        .arg(e.data.size())
                        .toUtf8();
    const struct {
        const char *what;
        Writer writer;
        int linkType;
    } formats[] = {
        {"pcapng", &test::writePcapng, kLinkTypeUsbLinuxMmapped},
        {"pcapng, 48-byte headers", &test::writePcapng, kLinkTypeUsbLinux},
        {"pcap", &test::writePcap, kLinkTypeUsbLinuxMmapped},
        {"pcap, 48-byte headers", &test::writePcap, kLinkTypeUsbLinux},
    };
    for (const auto &format : formats) {
        SCOPED_TRACE(format.what);
        QProcess tshark;
        // Each format overwrites the same file named "capture" before tshark reads it.
        tshark.start("tshark", {"-r", capture("capture", events, format.writer, format.linkType), "-T", "fields",
                                "-e", "usb.bus_id", "-e", "usb.device_address", "-e", "usb.urb_type", "-e",
                                "usb.transfer_type", "-e", "usb.endpoint_address", "-e", "usb.urb_status", "-e",
                                "usb.data_len"});
        // waitForFinished returns false if tshark cannot start or takes longer than 60 seconds,
        // and the ASSERT then ends the test.
        ASSERT_TRUE(tshark.waitForFinished(60'000));
        EXPECT_EQ(tshark.exitCode(), 0) << tshark.readAllStandardError().toStdString();
        EXPECT_EQ(tshark.readAllStandardOutput(), expected);
    }
}

} // namespace
} // namespace kx::tools
