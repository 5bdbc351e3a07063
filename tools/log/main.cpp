// SPDX-License-Identifier: GPL-3.0-or-later
// kx52b-log: tells what a saved log holds, and exports it as the window does. A file the window
// would refuse to open is refused with the same reason: status 2 and one line on standard error.

#include "log/export_formats.h"
#include "log/log_file_checks.h"
#include "log/log_files.h"
#include "log/log_table.h"
#include "tools/log/log_info.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <optional>

namespace {

using kx::log::ExportKind;
using kx::log::LogTable;
using kx::log::Status;

// Printed to standard output with status 0 whenever --help or -h appears anywhere among the
// arguments, and before any parsing, so `kx52b-log export x.db --help` shows this text rather than
// exporting.
constexpr const char *kUsage =
    "usage: kx52b-log info FILE\n"
    "       kx52b-log export FILE --format csv|tsv [-o OUT]\n"
    "  info    the number of records, the moments of the first and the last, the units seen\n"
    "  export  the log as comma-separated values (csv: for pandas, sigrok, spreadsheets) or as\n"
    "          the window's tab-separated text (tsv), to OUT or to standard output\n"
    "FILE is a log table the window saved (.db). Status 2 and one line on standard error when it\n"
    "cannot be read, or is one the window would not open.\n";

// Filled by parse: action and file are the first two arguments, format is set only by --format and
// is required for export, and an empty out means standard output.
struct Command {
    QString action;
    QString file;
    std::optional<ExportKind> format;
    QString out;
};

// Every error path ends here, with one line on standard error prefixed with the tool's name and
// converted to the local 8-bit encoding; the 2 it returns is passed straight back from main.
int fail(const QString &message)
{
    std::fprintf(stderr, "kx52b-log: %s\n", message.toLocal8Bit().constData());
    return 2;
}

// The command line; the reason when it is not one.
std::optional<QString> parse(const QStringList &args, Command &command)
{
    if (args.size() < 2)
        return QStringLiteral("a command and a file are needed (see kx52b-log --help)");
    command.action = args[0];
    command.file = args[1];
    if (command.action != u"info" && command.action != u"export")
        return QStringLiteral("unknown command %1 (see kx52b-log --help)").arg(command.action);
    // Options come as name and value pairs after the action and file, so i steps by two. Info
    // accepts none, and a name with no value after it is refused. A repeated option overrides the
    // earlier one, so `export f.db --format tsv --format csv` writes CSV.
    for (qsizetype i = 2; i < args.size(); i += 2) {
        if (command.action != u"export" || i + 1 >= args.size())
            return QStringLiteral("unknown option or missing value: %1").arg(args[i]);
        const QString &value = args[i + 1];
        if (args[i] == u"--format" && (value == u"csv" || value == u"tsv"))
            command.format = value == u"csv" ? ExportKind::CommaSeparated : ExportKind::TabSeparated;
        else if (args[i] == u"--format")
            return QStringLiteral("unknown format %1: csv or tsv").arg(value);
        else if (args[i] == u"-o")
            command.out = value;
        else
            return QStringLiteral("unknown option %1").arg(args[i]);
    }
    // Checked after the loop so that --format may come before or after -o.
    if (command.action == u"export" && !command.format)
        return QStringLiteral("export needs --format csv or --format tsv");
    return std::nullopt;
}

// Each record is fed into LogInfo from the read callback, and nothing is printed until the whole
// file has been read, so a refused file leaves standard output empty.
int info(const QString &file)
{
    kx::logtool::LogInfo info;
    if (Status s = LogTable::readSavedFile(file, [&](const kx::log::LogRecord &r) { info.add(r); }); !s.ok())
        return fail(s.error);
    const QByteArray text = info.text().toUtf8();
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    // Standard output is buffered, so a write error may only show at the flush; its result decides
    // the status.
    return std::fflush(stdout) == 0 ? 0 : fail(QStringLiteral("cannot write the standard output"));
}

// The producer reads the file a second time, after exportLog's check pass, feeding the records to
// writeExport's visitor. The format is dereferenced without a check because parse refuses export
// without one.
Status exportTo(QFileDevice &out, const Command &command)
{
    const auto format = kx::log::makeExportFormat(*command.format);
    return kx::log::writeExport(out, *format, [&](const kx::log::RecordVisit &visit) {
        return LogTable::readSavedFile(command.file, visit);
    });
}

int exportLog(const Command &command)
{
    // The file is read whole once before anything is written, so a refused one writes nothing.
    if (Status s = LogTable::readSavedFile(command.file, [](const kx::log::LogRecord &) {}); !s.ok())
        return fail(s.error);
    // Without -o the export goes to standard output, opened unbuffered. The file was already
    // checked, so a failure here is reported as a write error.
    if (command.out.isEmpty()) {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(QStringLiteral("cannot write the standard output: %1").arg(out.errorString()));
        const Status s = exportTo(out, command);
        return s.ok() ? 0 : fail(QStringLiteral("cannot write the standard output: %1").arg(s.error));
    }
    // The window's own rules for a file an export replaces.
    const auto refused = [&](const QString &reason) { return fail(QStringLiteral("Cannot write %1: %2").arg(command.out, reason)); };
    // A target that another process holds as a log table is refused before checkSaveTarget is
    // asked.
    if (LogTable::isLockedElsewhere(command.out))
        return refused(QStringLiteral("it is a log table in use"));
    if (Status s = kx::log::checkSaveTarget(command.out); !s.ok())
        return refused(s.error);
    // QSaveFile writes to a temporary file and replaces OUT only on commit, so a failed export
    // leaves any existing OUT as it was.
    QSaveFile out(command.out);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return refused(out.errorString());
    if (Status s = exportTo(out, command); !s.ok()) {
        // cancelWriting marks the save as abandoned, so the partial output is discarded rather
        // than committed.
        out.cancelWriting();
        return refused(s.error);
    }
    return out.commit() ? 0 : refused(out.errorString());
}

} // namespace

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);
    // QCoreApplication must exist before arguments() is read. mid(1) drops the program name, so
    // args[0] is the action.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(u"--help") || args.contains(u"-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Command command;
    if (const std::optional<QString> wrong = parse(args, command))
        return fail(*wrong);
    // Parse lets through only info or export, so anything that is not info is an export.
    return command.action == u"info" ? info(command.file) : exportLog(command);
}
