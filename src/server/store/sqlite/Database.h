// SPDX-License-Identifier: MIT
// A small RAII layer over SQLite: one connection, cached prepared statements, bound
// parameters only, and numbered schema migrations kept in PRAGMA user_version.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tarnix::server {

class Statement {
public:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Resets the statement and clears its bindings, ready for a new run.
    Statement& Reset();
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::string_view bytes);
    Statement& BindNull(int index);
    // Steps once: true when a row is ready, false when done (or on error, see Error()).
    bool Step();
    // Runs to completion; false on error.
    bool Run();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;
    bool Failed() const { return failed_; }

private:
    sqlite3_stmt* stmt_;
    bool failed_ = false;
};

class Database {
public:
    // Opens (creating) the file; on failure error() tells why and Ok() is false.
    explicit Database(const std::string& path);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool Ok() const { return db_ != nullptr; }
    const std::string& Error() const { return error_; }

    // Runs SQL text without parameters (schema, pragmas). False on error; throws
    // StoreUnavailable when the database as a whole refused (locked, read-only, ...), as
    // Prepare and Statement::Step do.
    bool Exec(std::string_view sql);
    // A cached prepared statement for this SQL text, reset and ready to bind.
    // Null on a preparation error (a programming mistake; logged).
    Statement* Prepare(std::string_view sql);

    // Applies migrations[i] for every i at or above the stored user_version, each in its
    // own transaction. False (and nothing more applied) on the first failure.
    bool Migrate(const std::vector<std::string_view>& migrations);
    int SchemaVersion();

    std::int64_t LastInsertId() const;
    int Changes() const;

    bool Begin() { return Exec("BEGIN IMMEDIATE"); }
    bool Commit() { return Exec("COMMIT"); }
    void Rollback();
    // How long a statement waits for another connection's lock before giving up.
    void SetBusyTimeout(int ms);
    // Makes fn callable from SQL as name(text): deterministic, one text argument (NULL
    // reads as empty). For schema steps that need a rule of ours over existing rows.
    using TextFunction = std::string (*)(std::string_view);
    bool AddTextFunction(const char* name, TextFunction fn);

private:
    sqlite3* db_ = nullptr;
    std::string error_;
    bool throwing_ = true;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

// Commits on Commit(), rolls back when left without it.
class Transaction {
public:
    explicit Transaction(Database& db) : db_(db), open_(db.Begin()) {}
    ~Transaction() {
        if (open_) db_.Rollback();
    }
    // A commit that fails (or throws) leaves the transaction to the destructor's rollback.
    bool Commit() {
        if (!open_ || !db_.Commit()) return false;
        open_ = false;
        return true;
    }

private:
    Database& db_;
    bool open_;
};

}  // namespace tarnix::server
