// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/log_record.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kx::logtool {

// What `kx52b-log info` tells of a saved log, gathered record by record.
class LogInfo {
public:
    void add(const log::LogRecord &record);
    // "records: N", "first: MOMENT", "last: MOMENT", "units: V, mA, kΩ", one a line.
    QString text() const;

private:
    std::int64_t m_records = 0;
    log::LogRecord m_first, m_last;
    QStringList m_units;
};

} // namespace kx::logtool
