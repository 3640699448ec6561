#include "devservice/Database.h"

#include <atomic>

#include <sqlite3.h>

namespace devservice {

Database::Database(const std::string& path) {
  // Shared by all Database objects in the process and atomic, so connections opened on different
  // threads still get distinct serials, starting at 1.
  static std::atomic<std::uint64_t> connections{0};
  serial_ = ++connections;
  // NOMUTEX opens the connection without SQLite's per-connection mutex, so one Database must not
  // be used from two threads at once.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 can return a handle even on failure; that handle holds the error message and
    // must still be closed. A null handle means SQLite could not allocate one.
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError("cannot open database " + path + ": " + message);
  }
  // Waits up to 5000 ms for another connection's lock before a statement fails with SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 5000);
}

Database::~Database() {
  // Cached statements are finalized before the close, since sqlite3_close refuses to close a
  // connection that still has unfinalized statements.
  for (auto& [sql, kept] : kept_) sqlite3_finalize(kept.stmt);
  sqlite3_close(db_);
}

void Database::fail(std::string_view what) const {
  throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

void Database::exec(std::string_view sql) {
  const std::string text(sql);
  char* error = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "unknown error";
    sqlite3_free(error);
    throw DatabaseError("SQL failed: " + message);
  }
}

sqlite3_stmt* Database::compile(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement in the text is compiled; any text after it is ignored because the
  // tail pointer is not requested.
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    fail("cannot prepare \"" + std::string(sql) + "\"");
  }
  return stmt;
}

Statement Database::prepare(std::string_view sql) { return Statement(*this, compile(sql)); }

// Entries are keyed by the exact SQL text, so texts that differ only in spacing get separate
// entries.
Statement Database::prepareCached(std::string_view sql) {
  auto found = kept_.find(std::string(sql));
  if (found == kept_.end()) {
    sqlite3_stmt* stmt = compile(sql);
    found = kept_.emplace(std::string(sql), KeptStatement{stmt, false}).first;
  }
  KeptStatement& kept = found->second;
  // The kept statement is already leased, for example while a caller still holds a Statement for
  // the same text. This caller gets an uncached statement that is finalized on destruction.
  if (kept.in_use) return prepare(sql);
  kept.in_use = true;
  return Statement(*this, kept.stmt, &kept.in_use);
}

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Database::changes() const { return sqlite3_changes(db_); }

std::string Database::journalMode() {
  Statement mode = prepare("PRAGMA journal_mode");
  return mode.step() ? mode.text(0) : std::string();
}

// total_changes64 rises with each row written through this connection, and data_version changes
// when another connection commits. rollbacks_ covers a rollback, which restores rows without
// raising the count. A change in any of the three means remembered values may be stale.
Database::DataMark Database::dataMark() {
  Statement version = prepareCached("PRAGMA data_version");
  version.step();
  return {sqlite3_total_changes64(db_), version.integer(0), rollbacks_};
}

void Database::forgetOnChange() {
  const DataMark mark = dataMark();
  // The first call always differs, since rememberedAt_ starts with changes and version at -1.
  if (mark == rememberedAt_) return;
  remembered_.clear();
  rememberedAt_ = mark;
}

// The moved-from object keeps neither statement nor lease, so its destructor finalizes a null
// pointer, which SQLite ignores.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), lease_(other.lease_) {
  other.stmt_ = nullptr;
  other.lease_ = nullptr;
}

Statement::~Statement() {
  // An unleased statement is owned here and finalized. A leased one is reset and unbound so the
  // next prepareCached gets it clean, then its flag is cleared.
  if (lease_ == nullptr) {
    sqlite3_finalize(stmt_);
    return;
  }
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  *lease_ = false;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the string_view need not outlive the call.
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
    db_->fail("cannot bind a text");
  }
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) db_->fail("cannot bind a number");
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) db_->fail("cannot bind null");
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // fail never returns, so no value is needed after it.
  db_->fail("statement failed");
}

void Statement::run() {
  // Steps until SQLITE_DONE and discards any rows.
  while (step()) {
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::text(int column) const {
  const auto* bytes = sqlite3_column_text(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), size) : std::string();
}

std::string_view Statement::view(int column) const {
  const auto* bytes = sqlite3_column_text(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  return bytes != nullptr ? std::string_view(reinterpret_cast<const char*>(bytes), size) : std::string_view();
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// IMMEDIATE takes the write lock at once, so a conflict with another writer surfaces here, after
// the busy timeout, rather than at the first write.
Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    // Counted even when the ROLLBACK itself fails, so dataMark still sees a change and remembered
    // values are dropped.
    ++db_.rollbacks_;
    try {
      db_.exec("ROLLBACK");
    } catch (const DatabaseError&) {
      // The transaction is gone already (SQLite rolls back on some errors by itself).
    }
  }
}

void Transaction::commit() {
  // done_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still attempts a
  // rollback.
  db_.exec("COMMIT");
  done_ = true;
}

}  // namespace devservice
