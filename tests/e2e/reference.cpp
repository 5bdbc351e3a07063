// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/reference.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace kx::e2e {

namespace {

// Maps a JSON null to an empty optional. Any other value goes through toInt, so a key that is
// missing (undefined, not null) gives an engaged 0.
std::optional<int> optionalInt(const QJsonValue &value)
{
    return value.isNull() ? std::nullopt : std::optional(value.toInt());
}

// Builds one Expected from one decoder line. Keys the object lacks read as empty text, 0, false or
// empty containers; the exception is gauge and bar, which then hold 0 rather than nothing.
Expected fromJson(const QJsonObject &o)
{
    Expected e;
    e.frame = o["frame"].toString();
    e.DisplayText = o["DisplayText"].toString();
    e.UnitText = o["UnitText"].toString();
    e.CouplingText = o["CouplingText"].toString();
    e.RangeModeText = o["RangeModeText"].toString();
    e.ReadingValue = o["ReadingValue"].toDouble();
    const QJsonObject captions = o["captions"].toObject();
    for (auto it = captions.begin(); it != captions.end(); ++it)
        e.captions[it.key()] = it.value().toString();
    for (const QJsonValue &name : o["shown"].toArray())
        e.shown.append(name.toString());
    e.gauge = optionalInt(o["gauge"]);
    e.bar = optionalInt(o["bar"]);
    if (!o["chart"].isNull())
        e.chart = o["chart"].toDouble();
    e.reset = o["reset"].toBool();
    e.alarm = o["alarm"].toBool();
    e.MaxText = o["MaxText"].toString();
    e.MinText = o["MinText"].toString();
    e.MaxTextU = o["MaxTextU"].toString();
    e.MinTextU = o["MinTextU"].toString();
    // The axis is a two-element array of minimum then maximum. An end missing from a shorter array
    // reads as 0, because QJsonArray::at gives Undefined out of range.
    const QJsonArray axis = o["axis"].toArray();
    e.axisMinimum = axis.at(0).toDouble();
    e.axisMaximum = axis.at(1).toDouble();
    e.error = o["error"].toString();
    return e;
}

} // namespace

// Writes the bytes to a file in workDir, runs the decoder on it with both limits, and turns each
// stdout line into one Expected. Every failure path reports through ADD_FAILURE and returns an
// empty vector.
std::vector<Expected> referenceDecoding(const std::string &bytes, const Limits &limits, const QString &workDir)
{
    const QString input = QDir(workDir).filePath(QStringLiteral("reference-input.bin"));
    QFile file(input);
    // A short write counts as a failure, just like a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        ADD_FAILURE() << "cannot write " << input.toStdString();
        return {};
    }
    file.close();

    QProcess decoder;
    decoder.start(QStringLiteral(KX52B_DECODE), {"--setmax", limits.max, "--setmin", limits.min, input});
    // A decoder still running after 60 s fails here just as a non-zero exit does; its stderr goes
    // into the failure text.
    if (!decoder.waitForFinished(60'000) || decoder.exitCode() != 0) {
        ADD_FAILURE() << "the headless decoder failed: " << decoder.readAllStandardError().toStdString();
        return {};
    }
    std::vector<Expected> expected;
    for (const QByteArray &line : decoder.readAllStandardOutput().split('\n')) {
        // Blank lines, including the one after the final line feed, are skipped.
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(line, &error);
        // One line that is not a JSON object discards every entry parsed so far.
        if (!json.isObject()) {
            ADD_FAILURE() << "not a JSON line: " << line.toStdString();
            return {};
        }
        expected.push_back(fromJson(json.object()));
    }
    return expected;
}

void expectShownAsWritten(const std::vector<ScenarioFrame> &frames, const std::vector<Expected> &expected)
{
    // ASSERT_EQ returns on a size difference, so the indexing below stays in range for both
    // vectors.
    ASSERT_EQ(expected.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const ScenarioFrame &f = frames[i];
        const Expected &e = expected[i];
        EXPECT_EQ(e.frame.toStdString(), f.lastFrame) << "frame " << i;
        // Strips sign and points before comparing. For example, "-12.34" gives negative true and
        // digits "1234", and the overload text "0L" matches glyphs "0L".
        QString digits = e.DisplayText;
        const bool negative = digits.startsWith(u'-');
        digits.remove(u'-').remove(u'.');
        EXPECT_EQ(digits.toStdString(), f.glyphs) << "frame " << i << " " << f.lastFrame;
        EXPECT_EQ(negative, f.negative) << "frame " << i << " " << f.lastFrame;
        EXPECT_TRUE(e.error.isEmpty()) << "frame " << i << " " << f.lastFrame << ": " << e.error.toStdString();
    }
}

} // namespace kx::e2e
