// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <vector>

namespace kx::test {

// A headless decoder run to its end: exit status (-1 for a crash or a hang), what it printed.
struct DecodeRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs PROGRAM with ARGUMENTS, STANDARD_INPUT written to it and then closed.
inline DecodeRun decode(const QString &program, const QStringList &arguments, const QByteArray &standardInput = {})
{
    QProcess decoder;
    decoder.start(program, arguments);
    decoder.write(standardInput);
    decoder.closeWriteChannel();
    DecodeRun run;
    if (!decoder.waitForFinished(60'000))
        decoder.kill();
    run.exitCode = decoder.exitStatus() == QProcess::NormalExit ? decoder.exitCode() : -1;
    run.out = decoder.readAllStandardOutput();
    run.err = decoder.readAllStandardError();
    return run;
}

inline std::vector<QJsonObject> jsonLines(const QByteArray &text)
{
    std::vector<QJsonObject> lines;
    for (const QByteArray &line : text.split('\n'))
        if (!line.isEmpty())
            lines.push_back(QJsonDocument::fromJson(line).object());
    return lines;
}

} // namespace kx::test
