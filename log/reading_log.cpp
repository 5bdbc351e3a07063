// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/reading_log.h"

#include "log/moment_text.h"
#include "meter/integer_text.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kx::log {

namespace {

// Decides which decoded readings enter the log table and keeps the log's state: count, next
// number, sampling countdown and the signature of the last logged reading. The constructor routes
// the table's signals. Failures and their end go to the message boxes, a content reset re-reads
// count and number, and dropped records refresh the signature. `offer` passes a reading through
// the open-table, limit, countdown and repeat checks, then changes state only if the table kept
// it. `tick` runs the countdown once a second while sampling is on.
QString signatureOf(const QString &display, const QString &coupling, const QString &unit, const QString &rangeMode)
{
    return display + coupling + unit + rangeMode;
}

} // namespace

ReadingLog::ReadingLog(LogTable &table, const Clock &clock, MessageBoxes &boxes)
    : m_table(table)
    , m_clock(clock)
    , m_boxes(boxes)
{
    // Each failure is said by the table once, until writing works again.
    QObject::connect(&table, &LogTable::writeFailed, &m_listener, [this](const QString &error) { m_boxes.error(error); });
    QObject::connect(&table, &LogTable::writingResumed, &m_listener,
                     [this] { m_boxes.information(QStringLiteral("Readings are written again: logging goes on.")); });
    // Count and next number are re-read from whatever log the table now holds.
    QObject::connect(&table, &LogTable::contentReset, &m_listener, [this] { followTable(); });
    // The readings dropped were never kept: the next one is compared with the last that was.
    QObject::connect(&table, &LogTable::recordsDropped, &m_listener, [this] { m_lastLoggedText = lastRecordSignature(); });
    followTable();
}

Status ReadingLog::offer(const LoggedReading &reading)
{
    if (!m_table.isOpen())
        return {};
    // A limit of N keeps N records.
    if (m_recordCount >= m_maxRecords)
        return {};
    // The countdown must have reached zero: with interval 10, ten ticks follow a logged reading
    // before another is taken.
    if (m_sampling && m_sampleTicks != 0)
        return {};
    const QString signature = signatureOf(reading.displayText, reading.couplingText, reading.unitText, reading.rangeModeText);
    if (m_repeatFilter && signature == m_lastLoggedText)
        return {};
    LogRecord record;
    record.no = m_recordNo;
    record.moment = m_clock.now();
    // The time of day is derived from the moment text, so both fields agree.
    record.time = momentTimeOfDay(record.moment);
    record.value = reading.displayText;
    record.nval = double(reading.readingValue);
    record.coupling = reading.couplingText;
    record.unit = reading.unitText;
    record.rangeMode = reading.rangeModeText;
    // A reading that is not kept is not counted: the table has said why, once.
    if (!m_table.append(record).ok())
        return {};
    m_lastLoggedText = signature;
    // Each logged reading restarts the countdown.
    m_sampleTicks = m_interval;
    ++m_recordCount;
    ++m_recordNo;
    return {};
}

void ReadingLog::tick()
{
    if (m_sampling && m_sampleTicks > 0)
        --m_sampleTicks;
}

Status ReadingLog::setIntervalText(const QString &text)
{
    // An empty field or a lone sign is an edit in progress: interval 0 lets every reading through.
    if (text.isEmpty() || text == u"-" || text == u"+") {
        m_interval = 0;
    } else {
        const std::string utf8 = text.toStdString();
        const auto value = meter::parseInteger(utf8);
        // Returns before `m_interval` changes, so the previous interval stays.
        if (!value)
            return {QString::fromStdString(meter::notIntegerMessage(utf8))};
        m_interval = *value;
    }
    m_sampleTicks = m_interval;
    return {};
}

Status ReadingLog::empty()
{
    if (!m_table.isOpen()) {
        m_boxes.information(kNoLogOpen);
        return {};
    }
    if (m_table.isHeld()) {
        m_boxes.information(m_table.heldStatus().error);
        return {};
    }
    m_boxes.information(QStringLiteral(" Record deleted "));
    // Count and numbering are not touched here; they change only through `followTable`, run on the
    // table's `contentReset`.
    if (m_table.count() > 0) {
        if (Status s = m_table.clear(); !s.ok())
            return s;
    }
    return {};
}

void ReadingLog::resumeRestoredRun()
{
    m_lastLoggedText = lastRecordSignature();
}

void ReadingLog::followTable()
{
    if (!m_table.isOpen())
        return;
    const std::int64_t count = m_table.count();
    // Clamped so a larger count fits the 32-bit count.
    m_recordCount = std::int32_t(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
    // Numbering continues from the last record's number; an empty or unreadable log starts at 1.
    std::vector<LogRecord> last;
    // A log is opened only when its numbers leave room for the largest log after its last one.
    m_recordNo = count > 0 && m_table.read(count - 1, 1, last).ok() && !last.empty() ? last.front().no + 1 : 1;
}

QString ReadingLog::lastRecordSignature() const
{
    std::vector<LogRecord> last;
    // An empty signature when nothing can be read, so the next reading is not filtered as a
    // repeat.
    if (m_table.count() == 0 || !m_table.read(m_table.count() - 1, 1, last).ok() || last.empty())
        return {};
    const LogRecord &r = last.front();
    return signatureOf(r.value, r.coupling, r.unit, r.rangeMode);
}

} // namespace kx::log
