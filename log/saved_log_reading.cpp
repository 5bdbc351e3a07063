// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a saved log without opening it as the log.
#include "log/log_fields.h"
#include "log/log_table.h"

namespace kx::log {

Status LogTable::readSavedFile(const QString &path, const RecordVisit &visit)
{
    File file;
    WorkProgress unseen;
    if (Status s = openChecked(path, file, unseen); !s.ok())
        return s;
    Statement rows;
    if (Status s = rows.prepare(file.db, "SELECT " + file.fields + " FROM main.log ORDER BY rowid"); !s.ok())
        return s;
    while (rows.step())
        visit(recordAt(rows));
    return rows.status();
}

} // namespace kx::log
