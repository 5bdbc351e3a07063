// SPDX-License-Identifier: GPL-3.0-or-later
// Line noise against the data path: a long stream of a meter's frames with 1 % of its bytes
// corrupted (half of those with one bit flipped, half replaced by any byte) goes byte by byte
// through the build's receiver and decoder, as the window hands them over. Every reading that
// reaches the log is held to what the meter showed for that frame; a wrong one is counted by the
// kind of frame that let it through. The kinds the frame checks cover come first; sign flips and
// other changes a flipped bit can make look valid come last. The noise is seeded, so the figures
// repeat exactly. "--json" prints them for the table of figures.
#include "bench/window/window_figures.h"
#include "meter/headless_window.h"
#include "meter/meter.h"
#include "meter/startup.h"
#include "tools/sim/frames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kx::meter;

constexpr std::size_t kFrames = 200000;
constexpr double kCorruptedShare = 0.01;

// What the log keeps of a reading.
struct Reading {
    std::string display, unit, coupling, rangeMode;
    bool operator==(const Reading &) const = default;
};

enum class Kind {
    ImpossibleDigit, BlankInMiddle, MultiPoint, MultiUnit, MultiPrefix, PercentWithUnit, OverFullScale, SignFlip, Other
};

struct KindName {
    Kind kind;
    const char *key;
    const char *label;
    bool covered; // a kind the frame checks are meant to refuse
};

constexpr std::array<KindName, 9> kKinds{{
    {Kind::ImpossibleDigit, "impossible_digit", "no digit pattern / a byte no line carries", true},
    {Kind::BlankInMiddle, "blank_in_middle", "blank digit between shown digits", true},
    {Kind::MultiPoint, "multi_point", "more than one point", true},
    {Kind::MultiUnit, "multi_unit", "more than one of V, A, ohm, F, Hz, %", true},
    {Kind::MultiPrefix, "multi_prefix", "more than one of n, u, m, k, M", true},
    {Kind::PercentWithUnit, "percent_with_unit", "percent beside a unit or prefix", true},
    {Kind::OverFullScale, "over_full_scale", "beyond full scale", false},
    {Kind::SignFlip, "sign_flip", "sign flipped", false},
    {Kind::Other, "other", "other (a digit, unit or mode changed)", false},
}};

struct FamilyRun {
    const char *key;
    const char *label;
    kx::sim::Family family;
    ProfileFlags flags;
};

#if defined(KX52B_BUILD_40K)
const FamilyRun kFamilies[] = {
    {"five_digit", "five-digit lines", kx::sim::Family::FiveDigit, buildProfileFlags()},
};
#else
const FamilyRun kFamilies[] = {
    {"segment", "segment frames", kx::sim::Family::Segment, buildProfileFlags()},
    {"line", "carriage-return lines", kx::sim::Family::Line, {ProfileFlag::IFKX52B}},
};
#endif

bool isSegment(kx::sim::Family family) { return family == kx::sim::Family::Segment; }

// The byte that ends a frame for the family's receiver.
bool endsFrame(kx::sim::Family family, std::uint8_t byte)
{
    return isSegment(family) ? (byte >> 4) == 0xE : byte == 0x0D;
}

struct Tally {
    std::size_t readings = 0, right = 0, counted = 0;
    std::map<Kind, std::size_t> wrong;
    std::map<std::string, std::size_t> reasons;

    std::size_t wrongTotal(bool coveredOnly) const
    {
        std::size_t n = 0;
        for (const KindName &k : kKinds)
            if (!coveredOnly || k.covered)
                n += wrong.count(k.kind) ? wrong.at(k.kind) : 0;
        return n;
    }
};

// The data path of the window, fed one byte at a time as the window feeds it.
class DataPath {
public:
    explicit DataPath(ProfileFlags flags)
        : meter_(flags), started_(startProfile(meter_)),
          apply_([this](const FrameResult &result) { (void)window_.apply(result); })
    {
        window_.user.MaxLimit = startLimit(meter_.state.FullScale);
        window_.user.MinLimit = -startLimit(meter_.state.FullScale);
    }

    struct Fed {
        bool logged = false;
        Failure failure;
    };

    Fed feed(std::uint8_t byte)
    {
        const std::int64_t runs = window_.decoderRuns;
        Fed fed;
        fed.failure = started_.receiver(meter_, window_.user, apply_, &byte, 1);
        fed.logged = window_.decoderRuns != runs && window_.frame.logged;
        return fed;
    }

    Reading reading() const
    {
        const ReadingState &s = meter_.state;
        return {s.DisplayText, s.UnitText, s.CouplingText, s.RangeModeText};
    }

    const Meter &meter() const { return meter_; }

private:
    HeadlessWindow window_;
    Meter meter_;
    StartedProfile started_;
    FrameSink apply_;
};

// The segment pattern of digit K (1 to 4) in the order d c g b e f a, from the frame's nibbles.
std::uint8_t segmentPattern(const std::string &frame, std::size_t k)
{
    const auto nibble = [&](std::size_t i) {
        const char c = frame[i - 1];
        return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    };
    return static_cast<std::uint8_t>((nibble(2 * k + 1) << 3) | (nibble(2 * k) & 0x7));
}

constexpr std::uint8_t kLetterL = 0b1000110;

std::size_t countOf(const std::string &text, std::string_view letters)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [&](char c) { return letters.find(c) != std::string_view::npos; }));
}

Kind segmentKind(const Meter &meter)
{
    const std::string &frame = meter.state.LastFrame;
    std::array<bool, 5> shown{};
    for (std::size_t k = 1; k <= 4; ++k) {
        shown[k] = !meter.lcd.caption(static_cast<LcdDigit>(k)).empty();
        const std::uint8_t pattern = segmentPattern(frame, k);
        if (!shown[k] && pattern != 0 && pattern != kLetterL)
            return Kind::ImpossibleDigit;
    }
    const auto anyShown = [&](std::size_t from, std::size_t to) {
        return std::any_of(shown.begin() + static_cast<std::ptrdiff_t>(from),
                           shown.begin() + static_cast<std::ptrdiff_t>(to), [](bool s) { return s; });
    };
    for (std::size_t k = 2; k <= 3; ++k)
        if (segmentPattern(frame, k) == 0 && anyShown(1, k) && anyShown(k + 1, 5))
            return Kind::BlankInMiddle;
    const std::string &unit = meter.state.UnitText;
    std::size_t units = countOf(unit, "VA*F");
    for (std::size_t at = unit.find("Hz"); at != std::string::npos; at = unit.find("Hz", at + 1))
        ++units;
    if (countOf(meter.state.DisplayText, ".") > 1)
        return Kind::MultiPoint;
    if (units > 1)
        return Kind::MultiUnit;
    if (countOf(unit, "numkM") > 1)
        return Kind::MultiPrefix;
    if (unit.size() > 1 && unit.find('%') != std::string::npos)
        return Kind::PercentWithUnit;
    return Kind::Other;
}

// A line decoded from the bytes at FROM whose line feed is not 0x0A or whose nine data bytes are
// not all 0x30 to 0x3F.
bool lineHasForeignByte(const std::vector<std::uint8_t> &stream, std::size_t from)
{
    return stream[from] != 0x0A
           || std::any_of(&stream[from + 1], &stream[from + 10], [](std::uint8_t b) { return (b >> 4) != 0x3; });
}

Kind kindOf(const FamilyRun &run, const DataPath &path, const std::vector<std::uint8_t> &stream, std::size_t from,
            const Reading &truth)
{
    Kind kind = Kind::Other;
    if (isSegment(run.family))
        kind = segmentKind(path.meter());
    else if (lineHasForeignByte(stream, from))
        kind = Kind::ImpossibleDigit;
    if (kind != Kind::Other)
        return kind;
    const ReadingState &s = path.meter().state;
    if (std::abs(s.ReadingValue) >= static_cast<float>(s.FullScale) && s.DisplayText.find('L') == std::string::npos)
        return Kind::OverFullScale;
    Reading unsigned_ = path.reading(), truthUnsigned = truth;
    for (Reading *r : {&unsigned_, &truthUnsigned})
        if (r->display.starts_with('-'))
            r->display.erase(0, 1);
    return unsigned_ == truthUnsigned ? Kind::SignFlip : Kind::Other;
}

// The reasons a frame was counted, with the conversion failures' texts merged into one.
std::string reasonOf(const std::string &failure)
{
    return failure.ends_with("is not a valid integer value") ? "a conversion failed" : failure;
}

// Feeds STREAM through a fresh data path. For every frame that reaches the log, ON_READING gets the
// index of the sent frame its data came from and the stream position of the frame's first byte.
template <class OnReading, class OnCounted>
void decode(const FamilyRun &run, const std::vector<std::uint8_t> &stream, const std::vector<std::size_t> &frameOf,
            OnReading onReading, OnCounted onCounted)
{
    DataPath path(run.flags);
    std::size_t start = 0;
    for (std::size_t at = 0; at < stream.size(); ++at) {
        const DataPath::Fed fed = path.feed(stream[at]);
        if (fed.failure)
            onCounted(*fed.failure);
        if (fed.logged) {
            // A line's data begins after the line feed that ended the line before it.
            const std::size_t data = std::min(start + (isSegment(run.family) ? 0 : 1), at);
            onReading(path, frameOf[data], start);
        }
        if (endsFrame(run.family, stream[at]))
            start = at + 1;
    }
}

Tally measure(const FamilyRun &run)
{
    const std::vector<kx::sim::Frame> frames = kx::sim::driftingScenario(run.family, kFrames, 20240611);
    std::vector<std::uint8_t> stream;
    std::vector<std::size_t> frameOf;
    // The line receivers take a line only after the line feed of the one before it.
    if (!isSegment(run.family)) {
        stream.push_back(0x0A);
        frameOf.push_back(0);
    }
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (char c : frames[i].bytes) {
            stream.push_back(static_cast<std::uint8_t>(c));
            frameOf.push_back(i);
        }

    std::vector<std::optional<Reading>> truth(frames.size());
    decode(
        run, stream, frameOf,
        [&](const DataPath &path, std::size_t frame, std::size_t) { truth[frame] = path.reading(); },
        [](const std::string &) {});

    std::mt19937 random(611);
    std::bernoulli_distribution corrupt(kCorruptedShare);
    for (std::uint8_t &byte : stream) {
        if (!corrupt(random))
            continue;
        if (random() % 2)
            byte ^= static_cast<std::uint8_t>(1u << (random() % 8));
        else
            byte = static_cast<std::uint8_t>(random());
    }

    Tally tally;
    decode(
        run, stream, frameOf,
        [&](const DataPath &path, std::size_t frame, std::size_t from) {
            ++tally.readings;
            if (truth[frame] && *truth[frame] == path.reading())
                ++tally.right;
            else
                ++tally.wrong[kindOf(run, path, stream, from, truth[frame].value_or(Reading{}))];
        },
        [&](const std::string &failure) {
            ++tally.counted;
            ++tally.reasons[reasonOf(failure)];
        });
    return tally;
}

} // namespace

int main(int argc, char **argv)
{
    const bool json = argc > 1 && std::strstr(argv[1], "json");
    kx::bench::Figures figures(argv[0], json);
    for (const FamilyRun &run : kFamilies) {
        const Tally t = measure(run);
        const std::string key = run.key, label = run.label;
        figures.add(key + "_readings", label + ": readings logged of " + std::to_string(kFrames) + " frames",
                    static_cast<double>(t.readings), "");
        figures.add(key + "_wrong", label + ": wrong readings logged", static_cast<double>(t.wrongTotal(false)), "");
        figures.add(key + "_wrong_covered", label + ": wrong, of the kinds the checks cover",
                    static_cast<double>(t.wrongTotal(true)), "");
        for (const KindName &k : kKinds)
            figures.add(key + "_wrong_" + k.key, label + ":   " + k.label,
                        static_cast<double>(t.wrong.count(k.kind) ? t.wrong.at(k.kind) : 0), "");
        figures.add(key + "_counted", label + ": counted as not decoded", static_cast<double>(t.counted), "");
        if (!json)
            for (const auto &[reason, n] : t.reasons)
                figures.add(key + "_reason", label + ":   " + reason, static_cast<double>(n), "");
    }
    figures.print();
    return 0;
}
