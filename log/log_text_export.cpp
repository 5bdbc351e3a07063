// Exporting the log as tab-separated text.
#include "log/log_file_checks.h"
#include "log/log_file_work.h"
#include "log/log_files.h"

#include <QSaveFile>

#include <unistd.h>

namespace kx::log {

namespace {

constexpr const char *kEndOfLine = "\r\n";
constexpr qsizetype kWriteChunk = 1 << 16;
// The text goes to the disk every four megabytes as it is written: a backlog of hundreds would hold
// up the window's commits to the recovery file, which wait for the disk too.
constexpr int kChunksPerSync = 64;

void appendLine(QByteArray &out, const QByteArray &no, const QString (&fields)[5])
{
    out += no;
    for (const QString &field : fields) {
        out += '\t';
        out += field.toLocal8Bit();
    }
    out += kEndOfLine;
}

} // namespace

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
    appendLine(out, "No", {QStringLiteral("Time"), QStringLiteral("DC/AC"), QStringLiteral("Value"),
                           QStringLiteral("Unit"), QStringLiteral("AUTO")});
    const TimeOfDayText timeText;
    const Status read = m_snapshot->forEach(
        [&](const LogRecord &r) {
            appendLine(out, QByteArray::number(r.no), {timeText(r.time), r.coupling, r.value, r.unit, r.rangeMode});
            if (out.size() >= kWriteChunk)
                put();
        },
        progress);
    put();
    if (!read.ok()) {
        file.cancelWriting();
        return read.cancelled ? read : failed(read.error);
    }
    if (!file.commit())
        return failed(writeError.isEmpty() ? file.errorString() : writeError);
    return {};
}

} // namespace kx::log
