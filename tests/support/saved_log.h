// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/log_fields.h"
#include "log/sqlite_db.h"

#include <QString>

namespace kx::test {

// Writes a saved log of `records` readings at `path`, numbered 1 up, each the value of its number
// (its last seven digits, as no value a log opens is longer), as fast as the engine can: the large
// logs of tests and benchmarks. The failure, if any.
inline log::Status writeSavedLog(const QString &path, int records)
{
    log::Database db;
    log::Status s = db.open(path, true);
    if (s.ok())
        s = db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;" + log::logTableSql() + ";");
    if (s.ok())
        s = db.exec(QStringLiteral(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
            INSERT INTO log ("no", "time", "value", "Nval", "DC/AC", "unit", "Auto")
            SELECT i, '12:34:56', i % 10000000, i, 'DC', 'V', 'AUTO' FROM n; COMMIT;)")
                        .arg(records)
                        .toStdString());
    return s;
}

} // namespace kx::test
