// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/decode/usbmon_captures.h"

#include <pcap/pcap.h>

#include <cstring>
#include <fstream>
#include <memory>

namespace kx::tools::test {

namespace {

// The value is written in the host's byte order at offset AT. memcpy does not grow the vector, so
// the caller must already have sized it.
template <typename T> void put(Bytes &bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The vector grows by the value's size first, so put then writes into the new space at the old
// end.
template <typename T> void append(Bytes &bytes, T value)
{
    bytes.resize(bytes.size() + sizeof value);
    put(bytes, bytes.size() - sizeof value, value);
}

// Deleters so each unique_ptr closes its libpcap handle on every return. In writePcap the dumper
// is declared after the dead handle, so it is destroyed first.
struct PcapCloser {
    void operator()(pcap_t *p) const { pcap_close(p); }
};
struct DumperCloser {
    void operator()(pcap_dumper_t *d) const { pcap_dump_close(d); }
};

// A pcapng block: type, total length, body padded to four bytes, total length again.
Bytes block(std::uint32_t type, const Bytes &body)
{
    // Zero padding to a multiple of four: a 5-byte body becomes 8.
    Bytes padded = body;
    padded.resize((body.size() + 3) / 4 * 4);
    Bytes out;
    // 12 counts the type and the two length words, four bytes each. A 5-byte body gives a total of
    // 20.
    const auto total = static_cast<std::uint32_t>(12 + padded.size());
    append(out, type);
    append(out, total);
    out.insert(out.end(), padded.begin(), padded.end());
    append(out, total);
    return out;
}

} // namespace

Bytes usbmonPacket(int linkType, const UsbmonEvent &event)
{
    // The mmapped link type has a 64-byte header and the other a 48-byte one. Both start zeroed,
    // so every field not set below stays zero.
    Bytes packet(linkType == kLinkTypeUsbLinuxMmapped ? 64 : 48, 0);
    // Adding the device number makes the ids of different devices differ.
    put<std::uint64_t>(packet, 0, 0xFFFF8880'12345600u + event.device.device);
    packet[8] = static_cast<std::uint8_t>(event.event);
    packet[9] = event.transferType;
    packet[10] = event.endpoint;
    packet[11] = event.device.device;
    put<std::uint16_t>(packet, 12, event.device.bus);
    // Offset 14 is 0 only for a control submission; every other event gets '-'.
    packet[14] = event.transferType == 2 && event.event == 'S' ? 0 : '-';
    // Offset 15 is 0 when data follows. An event without data gets '<' when the endpoint's 0x80
    // bit is set and '>' when it is not.
    packet[15] = event.data.empty() ? (event.endpoint & 0x80 ? '<' : '>') : 0;
    put<std::int64_t>(packet, 16, 1700000000);
    put<std::int32_t>(packet, 28, event.status);
    // Offset 32 takes the transfer length, or the data's size when none is given. Offset 36 takes
    // the size actually kept.
    put<std::uint32_t>(packet, 32, event.length.value_or(static_cast<std::uint32_t>(event.data.size())));
    put<std::uint32_t>(packet, 36, static_cast<std::uint32_t>(event.data.size()));
    packet.insert(packet.end(), event.data.begin(), event.data.end());
    return packet;
}

std::vector<UsbmonEvent> adapterTraffic(UsbDeviceAddress device, const std::vector<Bytes> &reports)
{
    // SET_REPORT of the 2400 bit/s feature report, then its completion.
    std::vector<UsbmonEvent> events = {
        {device, 'S', 2, 0x00, -115, {0x00, 0x60, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00}, {}},
        {device, 'C', 2, 0x00, 0, {}, 10},
    };
    for (const Bytes &report : reports) {
        // Each report gets a submission at 0x81 with length 8 and no data, then a completion that
        // carries the report and takes its length from the report's size.
        events.push_back({device, 'S', 1, 0x81, -115, {}, 8});
        events.push_back({device, 'C', 1, 0x81, 0, report, {}});
    }
    return events;
}

std::vector<CapturedPacket> capturedPackets(int linkType, const std::vector<UsbmonEvent> &events)
{
    std::vector<CapturedPacket> packets;
    for (const UsbmonEvent &event : events) {
        Bytes bytes = usbmonPacket(linkType, event);
        // The original length is the kept size, so none of these packets appears cut.
        const auto length = static_cast<std::uint32_t>(bytes.size());
        packets.push_back({std::move(bytes), length});
    }
    return packets;
}

std::string writePcap(const std::string &path, int linkType, const std::vector<CapturedPacket> &packets)
{
    std::unique_ptr<pcap_t, PcapCloser> dead(pcap_open_dead(linkType, 65535));
    if (!dead)
        return "pcap_open_dead failed";
    std::unique_ptr<pcap_dumper_t, DumperCloser> dumper(pcap_dump_open(dead.get(), path.c_str()));
    if (!dumper)
        return pcap_geterr(dead.get());
    for (std::size_t i = 0; i < packets.size(); ++i) {
        pcap_pkthdr header{};
        header.ts.tv_sec = 1700000000;
        // Packets are 10 ms apart: packet i comes i times 10000 microseconds after the fixed
        // second.
        header.ts.tv_usec = static_cast<suseconds_t>(i * 10000);
        header.caplen = static_cast<bpf_u_int32>(packets[i].bytes.size());
        header.len = packets[i].originalLength;
        pcap_dump(reinterpret_cast<u_char *>(dumper.get()), &header, packets[i].bytes.data());
    }
    return {};
}

std::string writePcapng(const std::string &path, int linkType, const std::vector<CapturedPacket> &packets)
{
    Bytes file;
    Bytes section;
    // Written in host order, the magic shows a reader which byte order the file uses.
    append<std::uint32_t>(section, 0x1A2B3C4D); // byte-order magic
    append<std::uint16_t>(section, 1);
    append<std::uint16_t>(section, 0);
    append<std::int64_t>(section, -1); // section length not given
    const Bytes sectionBlock = block(0x0A0D0D0A, section);
    file.insert(file.end(), sectionBlock.begin(), sectionBlock.end());
    Bytes interface;
    // Link type, a zero reserved field, then a snapshot length of 262144.
    append<std::uint16_t>(interface, static_cast<std::uint16_t>(linkType));
    append<std::uint16_t>(interface, 0);
    append<std::uint32_t>(interface, 262144);
    const Bytes interfaceBlock = block(1, interface);
    file.insert(file.end(), interfaceBlock.begin(), interfaceBlock.end());
    for (std::size_t i = 0; i < packets.size(); ++i) {
        Bytes enhanced;
        // Microseconds since the fixed second, split into a high and a low 32-bit word. The
        // spacing is 10 ms, as in writePcap.
        const std::uint64_t microseconds = 1700000000'000000u + i * 10000;
        append<std::uint32_t>(enhanced, 0); // interface 0
        append<std::uint32_t>(enhanced, static_cast<std::uint32_t>(microseconds >> 32));
        append<std::uint32_t>(enhanced, static_cast<std::uint32_t>(microseconds));
        append<std::uint32_t>(enhanced, static_cast<std::uint32_t>(packets[i].bytes.size()));
        append<std::uint32_t>(enhanced, packets[i].originalLength);
        enhanced.insert(enhanced.end(), packets[i].bytes.begin(), packets[i].bytes.end());
        const Bytes packetBlock = block(6, enhanced);
        file.insert(file.end(), packetBlock.begin(), packetBlock.end());
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(file.data()), static_cast<std::streamsize>(file.size()));
    // The stream's state after the write covers failing both to open and to write; an empty string
    // means success.
    return out ? std::string() : "cannot write " + path;
}

} // namespace kx::tools::test
