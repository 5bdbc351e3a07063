// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/window_watch.h"

#include "display/analog_gauge.h"
#include "display/gauge_geometry.h"
#include "display/lcd_layout.h"
#include "display/lcd_readout.h"
#include "display/limit_panel.h"
#include "display/unit_glyphs.h"
#include "log/log_grid.h"
#include "log/log_table.h"
#include "log/trend_chart.h"
#include "meter/profile.h"
#include "tests/meter/meter_rig.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <utility>

namespace kx::e2e {

namespace {

// Only the first twelve mismatches keep their text. m_mismatchCount goes on counting, so
// mismatches() still reports the total.
constexpr int kMismatchesKept = 12;

// Passes the explicit length, so the view need not be NUL-terminated.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString yes(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

// The LCD the reference describes.
meter::LcdModel lcdOf(const Expected &e)
{
    // Each element is shown exactly when its name appears in e.shown. A caption is set only for
    // digits the reference names, and an empty caption becomes '\0'.
    meter::LcdModel lcd;
    for (std::size_t i = 0; i < meter::kLcdElementCount; ++i) {
        const auto element = static_cast<meter::LcdElement>(i);
        lcd.show(element, e.shown.contains(qs(meter::lcdElementName(element))));
    }
    for (std::size_t d = 0; d < meter::kLcdDigitCount; ++d) {
        const auto digit = static_cast<meter::LcdDigit>(d);
        const auto caption = e.captions.find(qs(meter::lcdElementName(meter::lcdDigitElement(digit))));
        if (caption != e.captions.end())
            lcd.setCaption(digit, caption->second.isEmpty() ? '\0' : caption->second.at(0).toLatin1());
    }
    return lcd;
}

// Joins the captions of the digits present in this build with '|', so the window's LCD and the
// reference's LCD compare as one string each.
QString captionsOf(const meter::LcdModel &lcd)
{
    QStringList captions;
    for (std::size_t d = 0; d < meter::kLcdDigitCount; ++d) {
        const auto digit = static_cast<meter::LcdDigit>(d);
        if (meter::lcdElementInBuild(meter::lcdDigitElement(digit)))
            captions.append(qs(lcd.caption(digit)));
    }
    return captions.join(u'|');
}

QString shownOf(const meter::LcdModel &lcd)
{
    QStringList names;
    for (const std::string &name : meter::test::shownNames(lcd))
        names.append(qs(name));
    return names.join(u' ');
}

// The live chart turned to its last page after the line series got its point and before the area
// series, which is the one counted, got its own.
std::int64_t livePage(std::size_t linePoints, int perPage)
{
    // Worked example at 100 per page: 1 line point counts 0 and gives page max(1, 0) = 1. 101
    // points count 100 and give page 1. 102 points count 101 and give (101 + 99) / 100 = 2.
    const auto counted = static_cast<std::int64_t>(linePoints) - 1;
    return std::max<std::int64_t>(1, (counted + perPage - 1) / perPage);
}

} // namespace

// Keeps references to expected and beeps, so both must outlive the watch. Each widget is looked up
// by object name once; findChild yields null for a name it cannot find.
WindowWatch::WindowWatch(app::TFCOMM &window, const std::vector<Expected> &expected, const int &beeps)
    : m_window(window)
    , m_expected(expected)
    , m_beeps(beeps)
    , m_MaxText(window.findChild<QLabel *>(QStringLiteral("MaxText")))
    , m_MinText(window.findChild<QLabel *>(QStringLiteral("MinText")))
    , m_MaxTextU(window.findChild<QLabel *>(QStringLiteral("MaxTextU")))
    , m_MinTextU(window.findChild<QLabel *>(QStringLiteral("MinTextU")))
    , m_oltext(window.findChild<QWidget *>(QStringLiteral("oltext")))
    , m_Panel1(window.findChild<QWidget *>(QStringLiteral("Panel1")))
    , m_PBar2(window.findChild<QProgressBar *>(QStringLiteral("PBar2")))
    , m_Bt10(window.findChild<QAbstractButton *>(QStringLiteral("Bt10")))
    , m_KD(window.findChild<display::AnalogGauge *>(QStringLiteral("KD")))
    , m_DBGrid1(window.findChild<log::LogGrid *>(QStringLiteral("DBGrid1")))
    , m_Chtshow(window.findChild<log::TrendChart *>(QStringLiteral("Chtshow")))
{
    // Every appended log record runs onRecord. The table is the context object, so the lambda runs
    // in the table's thread.
    m_records = QObject::connect(&window.T38BDB(), &log::LogTable::recordAppended, &window.T38BDB(),
                                 [this](std::int64_t, const log::LogRecord &record) { onRecord(record); });
}

// Disconnects so that a record appended after the watch is destroyed no longer calls into it.
WindowWatch::~WindowWatch() { QObject::disconnect(m_records); }

// Equal texts are ignored. A difference is labelled with the current frame index and the
// reference's LastFrame, or "(end)" once past the reference.
void WindowWatch::differs(const QString &what, const QString &actual, const QString &expected)
{
    if (actual == expected)
        return;
    if (++m_mismatchCount > kMismatchesKept)
        return;
    const QString frame = m_next < m_expected.size() ? m_expected[m_next].frame : QStringLiteral("(end)");
    m_mismatches.append(QStringLiteral("frame %1 %2: %3 is \"%4\", expected \"%5\"")
                            .arg(m_next)
                            .arg(frame, what, actual, expected));
}

// Compares the record just logged with reference entry m_next, then advances. Records beyond the
// reference each add a "records" mismatch and still advance m_next, so checkEnd's frame count
// shows the excess.
void WindowWatch::onRecord(const log::LogRecord &record)
{
    if (m_next >= m_expected.size()) {
        differs(QStringLiteral("records"), QString::number(m_next + 1), QString::number(m_expected.size()));
        ++m_next;
        return;
    }
    const Expected &e = m_expected[m_next];
    const meter::ReadingState &state = m_window.meter().state;

    differs(QStringLiteral("No"), QString::number(record.no), QString::number(m_next + 1));
    differs(QStringLiteral("Value"), record.value, e.DisplayText);
    // Both sides go through QString::number's default format, so they must agree only to six
    // significant digits.
    differs(QStringLiteral("Nval"), QString::number(record.nval), QString::number(e.ReadingValue));
    differs(QStringLiteral("DC/AC"), record.coupling, e.CouplingText);
    differs(QStringLiteral("Unit"), record.unit, e.UnitText);
    differs(QStringLiteral("AUTO"), record.rangeMode, e.RangeModeText);

    const meter::LcdModel expectedLcd = lcdOf(e);
    differs(QStringLiteral("LCD digits"), captionsOf(m_window.meter().lcd), captionsOf(expectedLcd));
    differs(QStringLiteral("LCD signs"), shownOf(m_window.meter().lcd), shownOf(expectedLcd));

    differs(QStringLiteral("MaxText"), m_MaxText->text(), e.MaxText);
    differs(QStringLiteral("MinText"), m_MinText->text(), e.MinText);
    // The reference's unit text passes through unitGlyphs first, since the labels show the glyph
    // form.
    differs(QStringLiteral("MaxTextU"), m_MaxTextU->text(), display::unitGlyphs(e.MaxTextU));
    differs(QStringLiteral("MinTextU"), m_MinTextU->text(), display::unitGlyphs(e.MinTextU));

    differs(QStringLiteral("\"OL !!\" shown"), yes(m_oltext->isVisible()), yes(e.alarm));
    // std::exchange returns the count seen at the previous record and stores the current one, so
    // this is the beeps since then. Exactly one is expected with an alarm, none without.
    differs(QStringLiteral("beeps"), QString::number(m_beeps - std::exchange(m_beepsBefore, m_beeps)),
            QString::number(e.alarm ? 1 : 0));

    // Only runs when the reference reports a gauge value. The expected needle is recomputed from
    // the window's reading state, the profile's range, the limit panel's settings and the gauge's
    // current size.
    if (e.gauge) {
        const auto *limits = m_window.findChild<display::LimitPanel *>(QStringLiteral("Panel3"));
        const meter::FrameInputs user{.MaxLimit = limits->MaxLimit(),
                                      .MinLimit = limits->MinLimit(),
                                      .SetMaxB = limits->SetMaxBChecked(),
                                      .SetMinB = limits->SetMinBChecked()};
        const display::GaugeInputs inputs =
            display::gaugeInputs(state, meter::evaluateProfile(meter::buildProfileFlags()).range, user);
        const display::NeedlePlacement placement =
            display::placeNeedle(display::GaugeGeometry(m_KD->width(), m_KD->height()), inputs, *e.gauge);
        // The gauge reads its alarm banner while it shows.
        differs(QStringLiteral("gauge"), m_KD->accessibleName(),
                QStringLiteral("Needle at %1 of %2").arg(placement.position).arg(placement.steps)
                    + (e.alarm ? QStringLiteral(" OL !!") : QString()));
        differs(QStringLiteral("needle tip"), QStringLiteral("%1,%2").arg(m_KD->NeedleTip().x).arg(m_KD->NeedleTip().y),
                QStringLiteral("%1,%2").arg(placement.needle.tip.x).arg(placement.needle.tip.y));
    }
    differs(QStringLiteral("chart axis"),
            QStringLiteral("%1..%2").arg(m_Chtshow->valueAxisMinimum()).arg(m_Chtshow->valueAxisMaximum()),
            QStringLiteral("%1..%2").arg(e.axisMinimum).arg(e.axisMaximum));
    // Runs before m_next advances, while the chart holds this frame's reset but not yet its point.
    checkChartBefore(m_next);
    ++m_next;
}

// The chart when frame i is logged: its reset, if any, has come, its point not yet.
void WindowWatch::checkChartBefore(std::size_t i)
{
    // m_lastReset persists across calls. After a reset at frame i, the series holds one sample.
    // For example, a reset at 5 and i = 8 gives 1 + 3 = 4 points: the sample plus frames 5, 6 and
    // 7.
    if (m_expected[i].reset)
        m_lastReset = i;
    const log::ChartPaging &paging = m_Chtshow->paging();
    const log::ChartPoints &line = paging.points(log::ChartSeries::Line);
    const std::size_t points = 1 + (i - m_lastReset);
    differs(QStringLiteral("line points"), QString::number(line.size()), QString::number(points));
    differs(QStringLiteral("area points"), QString::number(paging.points(log::ChartSeries::Area).size()),
            QString::number(points));
    // Values and page are checked only when the count already agrees and no reset came. The newest
    // point should then be the previous frame's chart value, with a missing value taken as 0.
    if (m_expected[i].reset || line.size() != points)
        return;
    differs(QStringLiteral("last chart point"), QString::number(line.values().back()),
            QString::number(m_expected[i - 1].chart.value_or(0)));
    differs(QStringLiteral("chart page"), QString::number(paging.page()),
            QString::number(livePage(points, paging.pointsPerPage())));
}

void WindowWatch::checkEnd()
{
    // With no reference there is nothing to hold the end state to.
    if (m_expected.empty())
        return;
    const Expected &last = m_expected.back();
    differs(QStringLiteral("frames logged"), QString::number(m_next), QString::number(m_expected.size()));
    // Compares the LCD panel's accessible name with the readout built from the reference's last
    // LCD for this build.
    differs(QStringLiteral("LCD text"), m_Panel1->accessibleName(),
            display::lcdReadout(lcdOf(last), display::thisLcdBuild()));
    if (last.bar)
        differs(QStringLiteral("bar"), QString::number(m_PBar2->value()),
                QString::number(std::clamp(*last.bar, m_PBar2->minimum(), m_PBar2->maximum())));
    differs(QStringLiteral("grid's current record"), QString::number(m_DBGrid1->currentRecord()),
            QString::number(m_window.T38BDB().count() - 1));

    // The points since the last reset are the readings' chart values, after the reset's sample.
    const log::ChartPaging &paging = m_Chtshow->paging();
    // Index 0 of each series is the reset's sample and is skipped. The rest must equal the chart
    // values from the last reset to the end, with missing values as 0.
    for (const log::ChartSeries series : {log::ChartSeries::Line, log::ChartSeries::Area}) {
        QStringList shown, expected;
        const std::span<const float> values = paging.points(series).values();
        for (std::size_t i = 1; i < values.size(); ++i)
            shown.append(QString::number(values[i]));
        for (std::size_t i = m_lastReset; i < m_expected.size(); ++i)
            expected.append(QString::number(m_expected[i].chart.value_or(0)));
        differs(series == log::ChartSeries::Line ? QStringLiteral("line series") : QStringLiteral("area series"),
                shown.join(u' '), expected.join(u' '));
    }
    const std::size_t points = paging.points(log::ChartSeries::Area).size();
    const int perPage = paging.pointsPerPage();
    // Expects at least one page, or ceil(points / perPage). For example, 261 area points at 100
    // per page give 3.
    differs(QStringLiteral("pages"), QString::number(paging.pageCount()),
            QString::number(std::max<std::size_t>(1, (points + perPage - 1) / perPage)));
    // Bt10 shows the live page. With 261 points, counted is 260, giving page 3.
    differs(QStringLiteral("page shown"), m_Bt10->text(), QString::number(livePage(points, perPage)));
}

QString WindowWatch::mismatches() const
{
    // Gives no text when every comparison matched; otherwise the total count, then the texts kept.
    if (m_mismatchCount == 0)
        return {};
    return QStringLiteral("%1 mismatches, the first:\n").arg(m_mismatchCount) + m_mismatches.join(u'\n');
}

} // namespace kx::e2e
