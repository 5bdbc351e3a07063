// SPDX-License-Identifier: GPL-3.0-or-later
// Every reading a decoder hands the log fits the longest texts a log file may hold: a log saved by
// either program must open again. Each frame family is run through its receiver over every value of
// the nibbles that choose sign, point, unit, coupling and range mode, for the profiles that change
// them.
#include "meter/reading_text_limits.h"
#include "meter_rig.h"

#include <gtest/gtest.h>

#include <functional>

namespace kx::meter::test {
namespace {

using F = ProfileFlag;

struct Longest {
    std::size_t display = 0, unit = 0, coupling = 0, rangeMode = 0;

    void take(const ReadingState &s)
    {
        display = std::max(display, s.DisplayText.size());
        unit = std::max(unit, s.UnitText.size());
        coupling = std::max(coupling, s.CouplingText.size());
        rangeMode = std::max(rangeMode, s.RangeModeText.size());
    }
};

// Feeds every frame `frames` makes to a data path with `flags`, and takes the texts of those logged.
void feedAll(const ProfileFlags &flags, const std::function<void(const std::function<void(const Bytes &)> &)> &frames,
             Longest &longest)
{
    Rig rig(flags);
    frames([&](const Bytes &bytes) {
        // A frame refused as noise runs no decoder, and so would leave the last one's mark.
        rig.window.frame.logged = false;
        rig.feed(bytes);
        if (rig.window.frame.logged)
            longest.take(rig.meter.state);
    });
}

std::string hexDigit(int value)
{
    return std::string(1, "0123456789ABCDEF"[value & 0xF]);
}

TEST(ReadingTextLimits, EveryLoggedReadingFitsALogFile)
{
    Longest longest;
    for (const ProfileFlags &flags : {ProfileFlags{F::IFKX38A}, ProfileFlags{F::IFKX38E}}) {
        feedAll(flags, [](const auto &feed) {
            for (int annunciators = 0; annunciators < 1 << 17; ++annunciators)
                feed(segmentFrame(nibbles({"1234", false, 0, 0xF, std::uint8_t(annunciators & 0xF),
                                           std::uint8_t(annunciators >> 4 & 0xF), std::uint8_t(annunciators >> 8 & 0xF),
                                           std::uint8_t(annunciators >> 12 & 0xF), std::uint8_t(annunciators >> 16)})));
            for (std::string_view glyphs : {"1234", " 0L "})
                for (int point = 0; point <= 3; ++point)
                    for (bool minus : {false, true})
                        feed(segmentFrame(nibbles({glyphs, minus, point, 0xF, 0, 0, 0, 0x4})));
        }, longest);
    }
    const ProfileFlags lineProfiles[] = {{F::IF2485}, {F::IF2485, F::IF6270x}, {F::IFKX38D}, {F::IFKX38D, F::IF6270x},
                                         {F::IFKX52B, F::IF6270x}, {F::IFKX964}};
    for (const ProfileFlags &flags : lineProfiles) {
        feedAll(flags, [](const auto &feed) {
            for (int range = 0; range < 16; ++range)
                for (int function = 0; function < 16; ++function)
                    for (int status = 0; status < 16; ++status)
                        for (int option1 = 0; option1 < 2; ++option1)
                            for (int option2 = 0; option2 < 16; ++option2)
                                feed(line(hexDigit(range) + "1234" + hexDigit(function) + hexDigit(status)
                                          + hexDigit(option1) + hexDigit(option2)));
        }, longest);
    }
#if defined(KX52B_BUILD_40K)
    feedAll(ProfileFlags{F::IFRV210}, [](const auto &feed) {
        for (std::string_view digits : {"12345", "A0000", "000B0"})
            for (int range = 0; range < 16; ++range)
                for (int function = 0; function < 16; ++function)
                    for (int coupling = 0; coupling < 16; ++coupling)
                        for (int status = 0; status < 16; ++status)
                            feed(line(std::string(digits) + hexDigit(range) + hexDigit(function) + hexDigit(coupling)
                                      + hexDigit(status)));
    }, longest);
    EXPECT_EQ(longest.display, kLongestDisplayText);
#endif
    EXPECT_LE(longest.display, kLongestDisplayText);
    EXPECT_EQ(longest.unit, kLongestUnitText);
    EXPECT_EQ(longest.coupling, kLongestCouplingText);
    EXPECT_EQ(longest.rangeMode, kLongestRangeModeText);
}

} // namespace
} // namespace kx::meter::test
