// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/pcap_packets.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kx::tools {

namespace {

// The magic numbers that open a capture, as bytes in either order: pcap with microsecond and with
// nanosecond time stamps, and the section header block of pcapng.
constexpr std::array<std::string_view, 5> kCaptureMagic = {
    std::string_view("\xD4\xC3\xB2\xA1", 4), std::string_view("\xA1\xB2\xC3\xD4", 4),
    std::string_view("\x4D\x3C\xB2\xA1", 4), std::string_view("\xA1\xB2\x3C\x4D", 4),
    std::string_view("\x0A\x0D\x0D\x0A", 4)};

// libpcap reads a stdio stream; this one gives back the bytes already read from the input before
// the rest of it, so that a pipe can be told apart from text without losing its start.
struct HeadThenInput {
    InputFile &input;
    std::string head;
    std::size_t at = 0;

    static ssize_t read(void *cookie, char *buffer, std::size_t size)
    {
        auto &self = *static_cast<HeadThenInput *>(cookie);
        if (self.at < self.head.size()) {
            const std::size_t n = std::min(size, self.head.size() - self.at);
            std::memcpy(buffer, self.head.data() + self.at, n);
            self.at += n;
            return static_cast<ssize_t>(n);
        }
        return self.input.readSome(buffer, size);
    }
    static int close(void *cookie)
    {
        delete static_cast<HeadThenInput *>(cookie);
        return 0;
    }
};

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

struct PcapCloser {
    void operator()(pcap_t *capture) const { pcap_close(capture); }
};

std::string linkTypeName(int linkType)
{
    const char *name = pcap_datalink_val_to_name(linkType);
    return (name ? std::string(name) + " " : std::string()) + "(" + std::to_string(linkType) + ")";
}

} // namespace

bool isPacketCapture(std::string_view head)
{
    return std::find(kCaptureMagic.begin(), kCaptureMagic.end(), head.substr(0, 4)) != kCaptureMagic.end();
}

std::optional<std::string> readCapturePackets(InputFile &input, std::string_view head, const CapturePacket &packet)
{
    auto cookie = std::make_unique<HeadThenInput>(HeadThenInput{input, std::string(head)});
    std::unique_ptr<std::FILE, FileCloser> stream(
        fopencookie(cookie.get(), "r", {&HeadThenInput::read, nullptr, nullptr, &HeadThenInput::close}));
    if (!stream)
        return std::string(std::strerror(errno));
    cookie.release(); // the stream deletes it when it is closed
    char error[PCAP_ERRBUF_SIZE] = "";
    std::unique_ptr<pcap_t, PcapCloser> capture(pcap_fopen_offline(stream.get(), error));
    if (!capture)
        return std::string(error);
    stream.release(); // libpcap closes it with the capture
    const int linkType = pcap_datalink(capture.get());
    if (linkType != kLinkTypeUsbLinux && linkType != kLinkTypeUsbLinuxMmapped)
        return "link type " + linkTypeName(linkType) + ", not a capture of Linux usbmon (" +
               linkTypeName(kLinkTypeUsbLinux) + " or " + linkTypeName(kLinkTypeUsbLinuxMmapped) + ")";
    for (std::uint64_t number = 1;; ++number) {
        pcap_pkthdr *header = nullptr;
        const u_char *data = nullptr;
        const int got = pcap_next_ex(capture.get(), &header, &data);
        if (got == PCAP_ERROR_BREAK)
            return std::nullopt;
        if (got != 1)
            return "packet " + std::to_string(number) + ": " + pcap_geterr(capture.get());
        if (std::optional<std::string> stop = packet(linkType, number, {data, header->caplen}))
            return stop;
    }
}

} // namespace kx::tools
