// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/export_formats.h"

namespace kx::log {

namespace {

// The tab-separated export, as it always was.
class TabSeparatedFormat : public ExportFormat {
public:
    void header(QByteArray &out) override
    {
        // The header goes through `line` like every record, so its six columns, tab-separated and
        // ended by CR LF, line up with the records'.
        line(out, "No", {QStringLiteral("Time"), QStringLiteral("DC/AC"), QStringLiteral("Value"), QStringLiteral("Unit"),
                         QStringLiteral("AUTO")});
    }
    void record(QByteArray &out, const LogRecord &r) override
    {
        // The record number comes first as plain digits; the time of day goes through the format's
        // own TimeOfDayText, made with the format object.
        line(out, QByteArray::number(r.no), {m_timeText(r.time), r.coupling, r.value, r.unit, r.rangeMode});
    }

private:
    // Each field gets its tab, empty ones too, so the columns keep their places; the text is
    // encoded with toLocal8Bit.
    static void line(QByteArray &out, const QByteArray &no, const QString (&fields)[5])
    {
        out += no;
        for (const QString &field : fields) {
            out += '\t';
            out += field.toLocal8Bit();
        }
        out += "\r\n";
    }

    const TimeOfDayText m_timeText;
};

} // namespace

ExportKind exportKindFor(const QString &path)
{
    // Only the ending decides: "log.CSV" gives comma-separated values, while "log.txt" or a name
    // without an ending gives tab-separated ones.
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? ExportKind::CommaSeparated
                                                                      : ExportKind::TabSeparated;
}

std::unique_ptr<ExportFormat> makeExportFormat(ExportKind kind)
{
    // Every kind other than CommaSeparated gets the tab-separated format.
    if (kind == ExportKind::CommaSeparated)
        return makeCommaSeparatedFormat();
    return std::make_unique<TabSeparatedFormat>();
}

} // namespace kx::log
