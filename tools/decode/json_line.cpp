// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/json_line.h"

#include "tools/common/tool_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace kx::tools {

namespace {

using meter::LcdDigit;
using meter::LcdElement;

// Builds one JSON text. first_ tells key() whether a ", " is needed; close() clears it, so the
// next outer key after a nested object is still separated.
class JsonWriter {
public:
    JsonWriter &key(std::string_view name)
    {
        text_ += first_ ? "" : ", ";
        first_ = false;
        string(name);
        text_ += ": ";
        return *this;
    }
    JsonWriter &string(std::string_view value)
    {
        appendJsonString(text_, value);
        return *this;
    }
    // Readings, gauge, bar and chart values are whole counts.
    JsonWriter &number(double value)
    {
        // The cast truncates toward zero, so 12.7 prints as 12 and -0.5 as 0.
        text_ += std::to_string(static_cast<long long>(value));
        return *this;
    }
    // An empty optional prints null; a present value goes through number(), so it is truncated the
    // same way.
    template <typename T> JsonWriter &optional(const std::optional<T> &value)
    {
        if (value)
            return number(static_cast<double>(*value));
        text_ += "null";
        return *this;
    }
    JsonWriter &boolean(bool value)
    {
        text_ += value ? "true" : "false";
        return *this;
    }
    JsonWriter &raw(std::string_view value)
    {
        text_ += value;
        return *this;
    }
    // The comma operator makes each of these one statement that appends the brace and sets first_.
    void open() { text_ += '{', first_ = true; }
    void close() { text_ += '}', first_ = false; }
    // Moves the text out, leaving the writer's buffer in a valid but unspecified state; call it
    // once, last.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
    bool first_ = true;
};

} // namespace

std::string jsonLine(const std::string &frame, const meter::Meter &meter, const meter::HeadlessWindow &window,
                     const meter::Failure &error)
{
    const meter::ReadingState &s = meter.state;
    JsonWriter json;
    json.open();
    json.key("frame").string(frame);
    json.key("DisplayText").string(s.DisplayText);
    json.key("ReadingValue").number(s.ReadingValue);
    json.key("UnitText").string(s.UnitText);
    json.key("CouplingText").string(s.CouplingText);
    json.key("RangeModeText").string(s.RangeModeText);

    json.key("captions");
    json.open();
    // Only these five digit captions are written, keyed by element name and only for elements in
    // this build.
    for (LcdDigit digit : {LcdDigit::D0, LcdDigit::Da, LcdDigit::Db, LcdDigit::Dc, LcdDigit::Dd}) {
        const LcdElement element = meter::lcdDigitElement(digit);
        if (meter::lcdElementInBuild(element))
            json.key(meter::lcdElementName(element)).string(meter.lcd.caption(digit));
    }
    json.close();

    std::vector<std::string_view> shown;
    for (std::size_t i = 0; i < meter::kLcdElementCount; ++i) {
        const auto element = static_cast<LcdElement>(i);
        if (meter::lcdElementInBuild(element) && meter.lcd.shown(element))
            shown.push_back(meter::lcdElementName(element));
    }
    // Names are sorted, so the array's order depends on the names, not on element numbering.
    std::sort(shown.begin(), shown.end());
    // The writer has no array helper, so brackets and ", " separators are written raw, with a
    // separator before every entry but the first.
    json.key("shown").raw("[");
    for (std::size_t i = 0; i < shown.size(); ++i)
        json.raw(i ? ", " : "").string(shown[i]);
    json.raw("]");

    json.key("gauge").optional(window.frame.gauge);
    json.key("bar").optional(window.frame.bar);
    json.key("chart").optional(window.frame.chart);
    json.key("reset").boolean(window.frame.reset);
    json.key("alarm").boolean(window.oltextVisible);
    json.key("MaxText").string(window.MaxText);
    json.key("MinText").string(window.MinText);
    json.key("MaxTextU").string(window.MaxTextU);
    json.key("MinTextU").string(window.MinTextU);
    json.key("FrequencyMode").boolean(s.FrequencyMode);
    // The axis is a two-element array of truncated whole numbers.
    json.key("axis").raw("[").number(window.axisMinimum).raw(", ").number(window.axisMaximum).raw("]");
    json.key("error");
    // Without a failure, "error" is JSON null; otherwise it holds the message.
    if (error)
        json.string(*error);
    else
        json.raw("null");
    json.close();
    return json.take();
}

} // namespace kx::tools
