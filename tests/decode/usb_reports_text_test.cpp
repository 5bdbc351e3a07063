// SPDX-License-Identifier: GPL-3.0-or-later
// Adapter reports written as text, one a line in hex, as the decoders' --usb reads them.
#include "tools/decode/usb_report_lines.h"

#include <gtest/gtest.h>

namespace kx::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What one reading gave: every report handed on, in order, and the error that stopped it, if any.
struct Read {
    std::vector<Bytes> reports;
    std::optional<std::string> error;
};

// TEXT handed over in the pieces that CUTS (positions, ascending) make.
Read readLines(std::string_view text, std::vector<std::size_t> cuts = {})
{
    Read read;
    // Each report is copied out of its span into a vector, so the test can compare the reports
    // after the reading has ended.
    UsbReportLines lines([&](std::span<const std::uint8_t> report) { read.reports.emplace_back(report.begin(), report.end()); });
    std::size_t from = 0;
    // The text's own end is appended as the last cut, so the loop hands over the final piece too.
    // Cuts {5} on a 20-character text give the pieces [0,5) and [5,20). A cut at 0 or at the end
    // gives an empty piece.
    cuts.push_back(text.size());
    for (const std::size_t cut : cuts) {
        // The first error ends the feed without calling finish, so the error kept is the one that
        // add returned.
        if ((read.error = lines.add(text.substr(from, cut - from))))
            return read;
        from = cut;
    }
    // finish runs after the last piece so that a last line without its end is still read; its
    // result is the run's error.
    read.error = lines.finish();
    return read;
}

TEST(UsbReportLines, AReportIsTheSameWhereverTheReadsCutItsLine)
{
    // CR LF line ends, a blank line, upper and lower case, the last line without its end.
    const std::string text = "F2 5E 62 00 00 00 00 00\r\n\nf1 3a\r\nF0 00 00 00 00 00 00 00";
    const std::vector<Bytes> expected = {
        {0xF2, 0x5E, 0x62, 0, 0, 0, 0, 0}, {0xF1, 0x3A}, {0xF0, 0, 0, 0, 0, 0, 0, 0}};
    // Every cut from 0 to the text's size, both included, is tried. This covers empty first and
    // last pieces and a cut between the CR and LF of a line end.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Read read = readLines(text, {cut});
        EXPECT_FALSE(read.error) << *read.error;
        EXPECT_EQ(read.reports, expected);
    }
}

TEST(UsbReportLines, ALineThatIsNoReportStopsTheReadingAndIsNamed)
{
    const struct {
        std::string text;
        std::string error;
        std::size_t reportsBefore;
    } cases[] = {
        {"F1 3A\nF1 3\n", "line 2: '3' is not a two-digit hex byte", 1},
        {"F1 3A\n\nF1 3A0\n", "line 3: '3A0' is not a two-digit hex byte", 1},
        {"F1 3A 00 00 00 00 00 00 00\n", "line 1: a report of 9 bytes, longer than the adapter's 8", 0},
        {"F1 3A\nF1 3A 00 00 00 00 00 00 00", "line 2: a report of 9 bytes, longer than the adapter's 8", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Read read = readLines(c.text);
        EXPECT_EQ(read.error.value_or("no error"), c.error);
        // No report after the bad line is handed on, so the count is the number of good lines
        // before it.
        EXPECT_EQ(read.reports.size(), c.reportsBefore);
    }
}

TEST(UsbReportLines, ALineWithoutEndIsRefusedBeforeItPilesUp)
{
    const std::string piece = "00 00 00 00 ";
    UsbReportLines lines([](std::span<const std::uint8_t>) { ADD_FAILURE() << "a report handed on"; });
    std::optional<std::string> error;
    int pieces = 0;
    // The cap of 1000 pieces stops a reader that never refuses, so the loop always ends.
    while (!error && pieces < 1000) {
        error = lines.add(piece);
        ++pieces;
    }
    // Each piece adds four bytes and no line end. After two pieces the line holds 8 bytes, which
    // is still allowed. The third piece brings it to 12, and add refuses it then.
    EXPECT_EQ(pieces, 3);
    EXPECT_EQ(error.value_or("no error"), "line 1: a report of 12 bytes, longer than the adapter's 8");
}

} // namespace
} // namespace kx::tools
