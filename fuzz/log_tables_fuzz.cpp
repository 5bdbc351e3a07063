// SPDX-License-Identifier: GPL-3.0-or-later
// Log tables of any schema, types, sizes and values, as another program may write them, through
// the open checks; whatever opens must show in the grid, take a new reading, export and save, and
// the saved copy must open again with the same records.
// Input: a schema byte (bit 0 WITHOUT ROWID, bit 1 STRICT, bits 2-3 the table's name), a column
// count and a name and type byte per column, a row count, then each row's values, each a tag byte
// and its bytes (see `Values`).
#include "fuzz/fuzz_check.h"
#include "log/log_files.h"
#include "log/log_grid.h"
#include "log/log_table.h"
#include "log/reading_log.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace kx::log;

namespace {

constexpr const char *kTableNames[] = {"log", "LOG", "Log", "readings"};
constexpr const char *kColumnNames[] = {"no",  "time",  "value", "Nval",  "DC/AC", "unit", "Auto",    "Not",
                                        "NO",  "VALUE", "not",   "extra", "rowid", "oid",  "_rowid_", "",
                                        "logged_at", "LOGGED_AT"};
constexpr const char *kColumnTypes[] = {
    "", "INTEGER", "TEXT", "REAL", "BLOB", "INT", "NUMERIC", "ANY",
    "INTEGER PRIMARY KEY", "INTEGER PRIMARY KEY DESC", "TEXT PRIMARY KEY", "INTEGER NOT NULL",
    "TEXT UNIQUE", "INTEGER DEFAULT 7", "TEXT COLLATE NOCASE", "REAL NOT NULL DEFAULT 0",
};
constexpr std::int64_t kSpecialIntegers[] = {
    std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
    2137483647, 2137483648, 0, -1,
};
constexpr int kLongTexts[] = {7, 8, 100, kLargestValue, kLargestValue + 1, 200000};
// Moments as the log writes them, and texts that come close: the wrong length, a day or an offset
// that does not exist.
constexpr const char *kMoments[] = {
    "2026-12-12T19:00:00.250+01:00", "1970-01-01T00:00:00.000-14:00", "2026-02-29T19:00:00.250+01:00",
    "2026-12-12T19:00:00.250+15:00", "2026-12-12T19:00:00.250Z",       "2026-12-12 19:00:00.250+01:00",
    "2026-12-12T24:00:00.000+01:00", "2026-12-12T19:00:00.2500+01:00",
};

// Reads the input front to back; past its end every byte is 0.
class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    std::uint8_t byte() { return done() ? 0 : m_data[m_at++]; }
    std::string bytes(std::size_t n)
    {
        std::string out;
        while (n-- > 0 && !done())
            out += char(m_data[m_at++]);
        return out;
    }
    template <typename T> T raw()
    {
        T value{};
        const std::string b = bytes(sizeof value);
        std::memcpy(&value, b.data(), b.size());
        return value;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Binds the next value of the input to parameter `index`.
void bindValue(sqlite3_stmt *insert, int index, Input &in)
{
    switch (in.byte() % 9) {
    case 0: sqlite3_bind_null(insert, index); break;
    case 1: sqlite3_bind_int64(insert, index, std::int8_t(in.byte())); break;
    case 2: sqlite3_bind_int64(insert, index, in.raw<std::int64_t>()); break;
    case 3: sqlite3_bind_double(insert, index, in.raw<double>()); break;
    case 4: {
        const std::string text = in.bytes(in.byte() % 16);
        sqlite3_bind_text(insert, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case 5: {
        const std::string text(std::size_t(kLongTexts[in.byte() % std::size(kLongTexts)]), '8');
        sqlite3_bind_text(insert, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    case 6: {
        const std::string blob = in.bytes(in.byte() % 16);
        sqlite3_bind_blob(insert, index, blob.data(), int(blob.size()), SQLITE_TRANSIENT);
        break;
    }
    case 7: sqlite3_bind_int64(insert, index, kSpecialIntegers[in.byte() % std::size(kSpecialIntegers)]); break;
    default: sqlite3_bind_text(insert, index, kMoments[in.byte() % std::size(kMoments)], -1, SQLITE_STATIC); break;
    }
}

// Writes the table the input describes to `path`, as another program would; false when the engine
// takes no such table.
bool writeTable(const QString &path, Input &in)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const std::uint8_t schema = in.byte();
    const int columns = 1 + in.byte() % 12;
    std::string create = std::string("CREATE TABLE \"") + kTableNames[schema >> 2 & 3] + "\" (";
    for (int c = 0; c < columns; ++c) {
        const std::uint8_t pick = in.byte();
        create += std::string(c ? ", \"" : "\"") + kColumnNames[pick % std::size(kColumnNames)] + "\" "
                  + kColumnTypes[pick / std::size(kColumnNames) % std::size(kColumnTypes)];
    }
    create += ")";
    if (schema & 1)
        create += " WITHOUT ROWID";
    if (schema & 2)
        create += schema & 1 ? ", STRICT" : " STRICT";
    bool made = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt *insert = nullptr;
    if (made) {
        std::string sql = std::string("INSERT INTO \"") + kTableNames[schema >> 2 & 3] + "\" VALUES (";
        for (int c = 0; c < columns; ++c)
            sql += c ? ", ?" : "?";
        made = sqlite3_prepare_v2(db, (sql + ")").c_str(), -1, &insert, nullptr) == SQLITE_OK;
    }
    for (int rows = in.byte() % 16; made && rows > 0 && !in.done(); --rows) {
        for (int c = 1; c <= columns; ++c)
            bindValue(insert, c, in);
        // A row the table's constraints refuse is left out, as its program would have.
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return made;
}

class NoBoxes : public MessageBoxes {
public:
    void information(const QString &) override {}
    void error(const QString &) override {}
    Answer askSaveDiscardCancel(const QString &) override { return Answer::Cancel; }
    int choose(const QString &, const QStringList &, int onClose) override { return onClose; }
};

class NoonClock : public Clock {
public:
    QString now() const override { return QStringLiteral("2026-12-12T12:00:00.000+01:00"); }
};

std::vector<LogRecord> allRecords(const LogTable &table)
{
    std::vector<LogRecord> records;
    fuzzCheck(table.read(0, table.count(), records).ok());
    fuzzCheck(std::int64_t(records.size()) == table.count());
    return records;
}

bool sameRecords(const std::vector<LogRecord> &a, const std::vector<LogRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const LogRecord &x = a[i], &y = b[i];
        if (x.no != y.no || x.time != y.time || x.value != y.value || x.coupling != y.coupling || x.unit != y.unit
            || x.rangeMode != y.rangeMode || x.moment != y.moment || (x.nval != y.nval && x.nval == x.nval))
            return false;
    }
    return true;
}

// The application and the folder every run works in, made on first use: the replay of the saved
// inputs in the ordinary builds calls no set-up of libFuzzer's. The application lives until the
// process ends; destroying it among the exit handlers would outlive parts of Qt it uses.
QDir &workFolder()
{
    static QApplication *app = nullptr;
    static std::optional<QTemporaryDir> work;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_log_tables";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        // Memory rather than a disk where there is one: every save and commit is forced to disk.
        const QString memory = QStringLiteral("/dev/shm");
        const QString where = QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
        work.emplace(where + QStringLiteral("/fuzz_log_tables-XXXXXX"));
        fuzzCheck(work->isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(work->filePath(QStringLiteral("state"))));
    }
    static QDir folder(work->path());
    return folder;
}

} // namespace

// Fontconfig loses a little memory the first time the grid's font is looked up; it is not ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QDir &folder = workFolder();
    const QString written = folder.filePath(QStringLiteral("written.db"));
    const QString saved = folder.filePath(QStringLiteral("saved.db"));
    const QString exported = folder.filePath(QStringLiteral("exported.txt"));
    for (const QString &old : {written, saved, exported})
        QFile::remove(old);
    Input in(data, size);
    if (!writeTable(written, in))
        return 0;

    NoBoxes boxes;
    NoonClock clock;
    LogTable table;
    ReadingLog log(table, clock, boxes);
    if (!table.open(written).ok())
        return 0;
    const std::vector<LogRecord> before = allRecords(table);

    {
        LogGrid grid(table, kGridWidths40k);
        grid.resize(334, 208);
        grid.setCurrentRecord(table.count() - 1);
        (void)grid.grab();
        grid.setCurrentRecord(0);
        (void)grid.grab();
    }

    // A new reading is kept and numbered after the last record.
    log.setRepeatFilter(false);
    const LoggedReading reading{QStringLiteral("-1.2345"), QStringLiteral("DC"), QStringLiteral("mV"),
                                QStringLiteral("AUTO"), -12345};
    fuzzCheck(log.offer(reading).ok());
    std::vector<LogRecord> records = allRecords(table);
    fuzzCheck(records.size() == before.size() + 1);
    fuzzCheck(records.back().no == (before.empty() ? 1 : before.back().no + 1));

    fuzzCheck(saveLogAsText(table, exported).ok());
    QFile text(exported);
    fuzzCheck(text.open(QIODevice::ReadOnly));
    fuzzCheck(text.readAll().count("\r\n") == qsizetype(records.size()) + 1);

    fuzzCheck(table.saveAsTable(saved).ok());
    table.close();
    LogTable reopened;
    fuzzCheck(reopened.open(saved).ok());
    fuzzCheck(sameRecords(allRecords(reopened), records));
    reopened.close();
    return 0;
}
