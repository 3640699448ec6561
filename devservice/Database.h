// A small owner of one SQLite connection, its prepared statements and transactions.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace devservice {

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Statement;

class Database {
 public:
  // Opens (creating when needed) the file, or an in-memory database for ":memory:".
  explicit Database(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one or more statements without results.
  void exec(std::string_view sql);
  Statement prepare(std::string_view sql);
  // The same, prepared once per connection and kept: later calls with the same SQL text get
  // it back, reset and unbound. While it is in use, a fresh statement is prepared instead.
  Statement prepareCached(std::string_view sql);
  std::int64_t lastInsertId() const;
  // A number no other connection of this process had or will have.
  std::uint64_t serial() const { return serial_; }
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int changes() const;
  // The journal mode in force ("wal" for a file, "memory" for ":memory:").
  std::string journalMode();

  // The value `derive` gives, derived again only when the data may have changed since it
  // was derived for `key`: a row written through this connection (even one rolled back
  // later), a rollback, or a commit of another connection. The reference is valid until the
  // next call.
  template <class Value>
  const Value& remembered(const std::string& key, const std::function<Value()>& derive) {
    forgetOnChange();
    std::any& value = remembered_[key];
    if (!value.has_value()) value = derive();
    return std::any_cast<const Value&>(value);
  }

 private:
  friend class Statement;
  friend class Transaction;

  // What changes whenever the data this connection sees may have changed.
  struct DataMark {
    std::int64_t changes = -1;
    std::int64_t version = -1;
    std::uint64_t rollbacks = 0;
    bool operator==(const DataMark&) const = default;
  };
  DataMark dataMark();
  // Drops every remembered value when the data may have changed.
  void forgetOnChange();

  struct KeptStatement {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
  };

  [[noreturn]] void fail(std::string_view what) const;
  sqlite3_stmt* compile(std::string_view sql);
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, KeptStatement> kept_;
  DataMark rememberedAt_;
  std::unordered_map<std::string, std::any> remembered_;
  std::uint64_t rollbacks_ = 0;
  std::uint64_t serial_;
};

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  // Binds parameters by position, starting at 1; returns *this for chaining.
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bindNull(int index);

  // Advances to the next row; false when there is none.
  bool step();
  // Runs a statement that yields no rows.
  void run();
  // Makes the statement ready to run again with new bindings.
  void reset();

  std::string text(int column) const;
  // The column's text without a copy, valid until the next step or reset.
  std::string_view view(int column) const;
  std::int64_t integer(int column) const;
  bool isNull(int column) const;

 private:
  friend class Database;
  Statement(Database& db, sqlite3_stmt* stmt, bool* lease = nullptr) : db_(&db), stmt_(stmt), lease_(lease) {}
  Database* db_;
  sqlite3_stmt* stmt_;
  // The in-use flag of a kept statement, which is given back instead of finalized.
  bool* lease_;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace devservice
