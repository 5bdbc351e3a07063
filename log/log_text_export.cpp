// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting the log as text: tab-separated, or comma-separated for a name ending in ".csv".
#include "log/log_file_checks.h"
#include "log/log_file_work.h"
#include "log/log_files.h"

#include <QSaveFile>

#include <unistd.h>

#include <memory>

namespace kx::log {

namespace {

constexpr qsizetype kWriteChunk = 1 << 16;
// The text goes to the disk every four megabytes as it is written: a backlog of hundreds would hold
// up the window's commits to the recovery file, which wait for the disk too.
constexpr int kChunksPerSync = 64;

} // namespace

Status writeExport(QFileDevice &file, ExportFormat &format, const RecordSource &records)
{
    QString writeError;
    QByteArray out;
    out.reserve(kWriteChunk + 256);
    int chunks = 0;
    const auto put = [&] {
        // A write the disk cuts short gives no reason; the next one, which writes nothing, tells why.
        for (qsizetype done = 0; done < out.size() && writeError.isEmpty();) {
            const qint64 written = file.write(out.constData() + done, out.size() - done);
            if (written <= 0)
                writeError = file.errorString();
            else
                done += qsizetype(written);
        }
        out.clear();
        if (++chunks % kChunksPerSync == 0)
            ::fdatasync(file.handle());
    };
    format.header(out);
    const Status read = records([&](const LogRecord &r) {
        format.record(out, r);
        if (out.size() >= kWriteChunk)
            put();
    });
    put();
    if (!read.ok())
        return read;
    return writeError.isEmpty() ? Status{} : Status{writeError};
}

Status saveLogAsText(LogTable &table, const QString &path)
{
    TextExport exporting(table, path);
    return runHere(exporting);
}

TextExport::TextExport(LogTable &table, const QString &path)
    : m_path(path)
{
    if (!table.isOpen())
        m_checked = failed(kNoLogOpen);
    else if (table.isHeld())
        m_checked = table.heldStatus();
    else if (table.isOpenFile(path) || LogTable::isLockedElsewhere(path))
        m_checked = failed(QStringLiteral("it is a log table in use"));
    else if (Status s = checkSaveTarget(path); !s.ok())
        m_checked = failed(s.error);
    else
        m_snapshot.emplace(table, QStringLiteral("the log is being exported"));
}

Status TextExport::failed(const QString &reason) const
{
    return {QStringLiteral("Could not save table to specified file: %1 (%2)").arg(m_path, reason)};
}

Status TextExport::run(WorkProgress &progress)
{
    progress.setTotal(m_snapshot->count());
    QSaveFile file(m_path);
    // Unbuffered, so the write that fails tells why (a full disk) rather than the commit after it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(file.errorString());
    const std::unique_ptr<ExportFormat> format = makeExportFormat(exportKindFor(m_path));
    const Status written = writeExport(file, *format, [&](const RecordVisit &visit) { return m_snapshot->forEach(visit, progress); });
    if (!written.ok()) {
        file.cancelWriting();
        return written.cancelled ? written : failed(written.error);
    }
    if (!file.commit())
        return failed(file.errorString());
    return {};
}

} // namespace kx::log
