// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "log/log_record.h"

#include <string>

namespace kx::log {

class Database;
class Statement;

// The log's fields as every log table holds them, saved copies and recovery files alike; "Not" is
// the key, filled by the table.

// CREATE TABLE for the table "log" in `schema` ("" for main, "dest." for a save...).
std::string logTableSql(const char *schema = "");
// The eight fields the log writes, in the order `recordAt` reads them.
inline constexpr const char *kLogFields = R"("no", "time", "value", "Nval", "DC/AC", "unit", "Auto", "logged_at")";
inline constexpr int kLogFieldCount = 8;
// `before` + the eight fields + `after`.
std::string withLogFields(const char *before, const char *after);
// The eight fields as the table "log" of `schema` ("main", "rec") gives them: a table saved before
// records carried their moment gives none ("logged_at" NULL). Empty when the table cannot be read.
std::string readableLogFields(const Database &db, const char *schema);
// How "time" is stored.
inline constexpr const char *kStoredTimeFormat = "HH:mm:ss";

// The record in the current row of a statement that selected the eight fields first.
LogRecord recordAt(const Statement &row);
// Binds the eight fields of `record` to the parameters 1 to 8 of `insert`; an unknown moment is NULL.
void bindRecord(Statement &insert, const LogRecord &record);

} // namespace kx::log
