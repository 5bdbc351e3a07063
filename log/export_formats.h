// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/log_record.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace kx::log {

// How an export writes the log as text: a header line, then one line a record in table order.
class ExportFormat {
public:
    virtual ~ExportFormat() = default;
    virtual void header(QByteArray &out) = 0;
    virtual void record(QByteArray &out, const LogRecord &record) = 0;
};

enum class ExportKind {
    // The log's own text export, which spreadsheets open: "No", "Time", "DC/AC", "Value", "Unit",
    // "AUTO" joined by tabs, in the system's code page, CR LF after each line.
    TabSeparated,
    // For the tools logs are analysed with (pandas, sigrok, spreadsheets): UTF-8, LF after each line,
    // "time,elapsed_s,value,unit,display,coupling,range,overload". "time" is the moment of logging
    // (empty where unknown); "elapsed_s" the seconds since the first record, from the moments where
    // both records have one, else from the times of day (a time earlier than the one before is on the
    // next day); "value" in the unit's SI base ("nan" without a number, "overload" 1 on an overload).
    CommaSeparated,
};

// The kind a file name asks for: a name ending in ".csv", in any case, gets comma-separated values.
ExportKind exportKindFor(const QString &path);
// A format made afresh for each export: the comma-separated one counts from its first record.
std::unique_ptr<ExportFormat> makeExportFormat(ExportKind kind);
std::unique_ptr<ExportFormat> makeCommaSeparatedFormat();

} // namespace kx::log
