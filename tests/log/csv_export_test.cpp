// SPDX-License-Identifier: GPL-3.0-or-later
// "Save" under a name ending in ".csv": comma-separated values that pandas and sigrok-cli, as Debian
// installs them, read without hand work.
#include "log_fakes.h"

#include "log/log_files.h"
#include "log/moment_text.h"
#include "log/si_reading.h"

#include <cmath>
#include <cstdlib>

namespace kx::log::testing {
namespace {

// Each case gives what the meter shows and the plain decimal and SI symbol siReading must give. A
// prefix letter scales the value: 1.234 uA gives 0.000001234 A. Surplus zeros go, so 01.00 mA
// gives 0.001, and -0.000 gives 0. An L in the display gives nan with overload set. Text that is
// no number (empty, 1,5, 1.2.3, a lone minus) gives nan without overload. An unknown unit such as
// xV or a bare k stays as written, with the value unscaled.
TEST(SiReading, PrefixesResolvedIntoPlainDecimals)
{
    const struct {
        const char *display, *unit, *value, *symbol;
        bool overload;
    } cases[] = {
        {"01.00", "mA", "0.001", "A", false},      {"-12.345", "mV", "-0.012345", "V", false},
        {"39.999", "k*", "39999", "Ω", false},     {"4.000", "M*", "4000000", "Ω", false},
        {"123.4", "nF", "0.0000001234", "F", false}, {"1.234", "uA", "0.000001234", "A", false},
        {"1.234", "+F", "0.000001234", "F", false}, {"9.999", "MHz", "9999000", "Hz", false},
        {"25.0", "#", "25", "°C", false},          {"98.6", "?", "98.6", "°F", false},
        {"50.0", "%", "50", "%", false},           {"0.512", ")", "0.512", "V", false},
        {"012.3", "&", "12.3", "Ω", false},        {"1.234", "kRPM", "1234", "RPM", false},
        {"-0.000", "V", "0", "V", false},          {"0L", "M*", "nan", "Ω", true},
        {"-.0L", "V", "nan", "V", true},           {"", "V", "nan", "V", false},
        {"1,5", "V", "nan", "V", false},           {"1.2.3", "V", "nan", "V", false},
        {"-", "V", "nan", "V", false},             {"12", "", "12", "", false},
        {"1.5", "xV", "1.5", "xV", false},         {"1.5", "k", "1.5", "k", false},
    };
    for (const auto &c : cases) {
        const SiReading r = siReading(QString::fromUtf8(c.display), QString::fromUtf8(c.unit));
        EXPECT_EQ(r.value, QString::fromUtf8(c.value)) << c.display << ' ' << c.unit;
        EXPECT_EQ(r.unit, QString::fromUtf8(c.symbol)) << c.display << ' ' << c.unit;
        EXPECT_EQ(r.overload, c.overload) << c.display << ' ' << c.unit;
    }
}

// A log of the kinds a bench gives: a record from a log saved before moments were kept, midnight,
// an overload, the clocks going back an hour, prefixes from nano to mega.
struct CsvExportTest : LogFixture {
    void SetUp() override
    {
        // old.db is written in the table layout from before moments, with record 1 and no moment,
        // then opened as the log.
        execOn(path("old.db"), (QByteArray(kTableBeforeMoments) + "INSERT INTO log VALUES (1, '23:59:58', '1.000', 1000, 'DC', 'V', 'AUTO', 1);").constData());
        ASSERT_TRUE(table.open(path("old.db")).ok());
        // Records 3 and 4 are one instant written at +01:00 and +00:00, the clocks going back an
        // hour.
        const LogRecord added[] = {
            {2, QTime(0, 0, 1), "01.00", 100, "DC", "mA", "AUTO", "2026-12-13T00:00:01.500+01:00"},
            {3, QTime(0, 0, 2), "0L", 0, "", "M*", "MANU", "2026-12-13T00:00:02.750+01:00"},
            {4, QTime(23, 0, 2), "-12.34", -1234, "AC", "mV", "AUTO", "2026-12-12T23:00:02.750+00:00"},
            {5, QTime(23, 0, 3), "123.4", 1234, "", "nF", "", "2026-12-12T23:00:03.000+00:00"},
            {6, QTime(23, 0, 4), "25.0", 250, "", "#", "", "2026-12-12T23:00:04.001+00:00"},
            {7, QTime(23, 0, 5), "4.000", 4000, "", "M*", "MANU", "2026-12-12T23:00:05.999+00:00"},
        };
        for (const LogRecord &r : added)
            ASSERT_TRUE(table.append(r).ok());
    }
    // Saves the log through "Save" as the user does; the file's bytes.
    QByteArray save(const QString &name)
    {
        // The fake Save dialog answers with this path, and the same path is read back.
        dialogs.answers = {path(name.toLatin1().constData())};
        EXPECT_TRUE(LogFiles(table, dialogs, boxes).saveAs());
        return fileBytes(path(name.toLatin1().constData()));
    }
    // Runs a client; its standard output, one entry a line.
    static QStringList run(const QString &program, const QStringList &arguments)
    {
        const ProgramRun client = runProgram(program, arguments);
        EXPECT_EQ(client.status, 0) << program.toStdString() << ": " << client.err.toStdString();
        // Empty lines are skipped, so a trailing newline adds no entry.
        return QString::fromUtf8(client.out).split(u'\n', Qt::SkipEmptyParts);
    }
    // strtod reads "nan" as NaN and stops at trailing text, so Python's repr and sigrok's output
    // parse alike.
    static double number(const QString &text) { return std::strtod(text.toLatin1().constData(), nullptr); }
    // NaN never equals itself, so two NaNs count as the same value here.
    static bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

    FakeBoxes boxes;
    FakeDialogs dialogs;
};

constexpr char kBenchCsv[] = "time,elapsed_s,value,unit,display,coupling,range,overload\n"
                             ",0.000,1,V,1.000,DC,AUTO,0\n"
                             "2026-12-13T00:00:01.500+01:00,3.000,0.001,A,01.00,DC,AUTO,0\n"
                             "2026-12-13T00:00:02.750+01:00,4.250,nan,Ω,0L,,MANU,1\n"
                             "2026-12-12T23:00:02.750+00:00,4.250,-0.01234,V,-12.34,AC,AUTO,0\n"
                             "2026-12-12T23:00:03.000+00:00,4.500,0.0000001234,F,123.4,,,0\n"
                             "2026-12-12T23:00:04.001+00:00,5.501,25,°C,25.0,,,0\n"
                             "2026-12-12T23:00:05.999+00:00,7.499,4000000,Ω,4.000,,MANU,0\n";

TEST_F(CsvExportTest, SaveWritesTheSameBytesInEveryLocale)
{
    // de_DE and fr_FR use a decimal comma, so any number formatted through the locale would change
    // these bytes.
    for (const char *locale : {"C", "de_DE", "fr_FR", "ar_EG"}) {
        const LocaleScope scope{QLocale(QString::fromLatin1(locale))};
        EXPECT_EQ(save(QStringLiteral("bench.csv")).toStdString(), kBenchCsv) << locale;
    }
    // The first save also shows its message naming the file.
    EXPECT_EQ(boxes.shown.value(0), "save table to specified file: " + path("bench.csv") + " Scuss!");
    // The upper-case name too; every other name keeps the tab-separated text.
    EXPECT_EQ(save(QStringLiteral("BENCH.CSV")).toStdString(), kBenchCsv);
    // A name only containing .csv is not a CSV name, so it gets the tab-separated header with CR
    // LF.
    EXPECT_TRUE(save(QStringLiteral("bench.csv.txt")).startsWith("No\tTime\tDC/AC\tValue\tUnit\tAUTO\r\n"));
}

// A log from elsewhere may hold what a CSV field must quote.
TEST_F(CsvExportTest, SeparatorsInAFieldAreQuoted)
{
    ASSERT_TRUE(table.clear().ok());
    // This record has no moment and puts a comma, a quote and a newline into three fields.
    ASSERT_TRUE(table.append({1, QTime(1, 2, 3), "1,5", 15, "\"", "V", "A\nB", {}}).ok());
    // Each such field is enclosed in quotes with its inner quote doubled; the value is nan because
    // "1,5" is no decimal.
    EXPECT_EQ(save(QStringLiteral("quoted.csv")), "time,elapsed_s,value,unit,display,coupling,range,overload\n"
                                                  ",0.000,nan,V,\"1,5\",\"\"\"\",\"A\nB\",0\n");
}

// pandas reads every moment to the millisecond and every value exactly, whatever the offsets.
TEST_F(CsvExportTest, PandasReadsEveryMomentAndValue)
{
    save(QStringLiteral("bench.csv"));
    // For each row, the script prints the moment as milliseconds since the epoch (or NaT), the
    // value's repr and the overload flag, separated by spaces.
    const QStringList rows = run(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-c"), QStringLiteral(R"(
import sys, pandas
log = pandas.read_csv(sys.argv[1], parse_dates=["time"])
for t, v, o in zip(log.time, log.value, log.overload):
    print("NaT" if pandas.isna(t) else pandas.Timestamp(t).value // 1000000, repr(float(v)), o)
)"),
                                  path("bench.csv")});
    // mid(1) drops the header, so row i of pandas lines up with data line i.
    const QStringList lines = QString::fromUtf8(kBenchCsv).split(u'\n', Qt::SkipEmptyParts).mid(1);
    ASSERT_EQ(rows.size(), lines.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList read = rows[i].split(u' '), written = lines[i].split(u',');
        // An empty time gives no moment, which must match pandas' NaT.
        const std::optional<std::int64_t> moment = momentMsecs(written[0]);
        EXPECT_EQ(read[0], moment ? QString::number(*moment) : QStringLiteral("NaT")) << i;
        EXPECT_TRUE(same(number(read[1]), number(written[2]))) << i << ": " << read[1].toStdString();
        EXPECT_EQ(read[2], written[7]) << i;
    }
}

// sigrok-cli's CSV input, the way into PulseView, takes the elapsed seconds as time stamps and reads
// every value; it keeps them as single-precision numbers.
TEST_F(CsvExportTest, SigrokReadsEveryValue)
{
    save(QStringLiteral("bench.csv"));
    // column_formats skips the first column, takes the second as time stamps and the third as
    // analog values.
    QStringList values = run(QStringLiteral("sigrok-cli"), {QStringLiteral("-I"), QStringLiteral("csv:column_formats=-,t,a"),
                                                            QStringLiteral("-i"), path("bench.csv"), QStringLiteral("-O"),
                                                            QStringLiteral("csv")});
    // Comment lines and META lines carry no values and are dropped before counting.
    values.removeIf([](const QString &line) { return line.startsWith(u';') || line.startsWith(u"META"); });
    const QStringList lines = QString::fromUtf8(kBenchCsv).split(u'\n', Qt::SkipEmptyParts).mid(1);
    ASSERT_EQ(values.size(), lines.size()) << values.join(u'|').toStdString();
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double written = number(lines[i].split(u',')[2]);
        // Both sides are rounded to float, since sigrok keeps single precision, and a value such
        // as 0.0000001234 read back would not equal its double.
        EXPECT_TRUE(same(float(number(values[i])), float(written))) << i << ": " << values[i].toStdString();
    }
}

} // namespace
} // namespace kx::log::testing
