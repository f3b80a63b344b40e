// SPDX-License-Identifier: MIT
#include "server/store/sqlite/Database.h"

#include <sqlite3.h>

#include "server/Log.h"
#include "server/store/Store.h"

namespace tarnix::server {

namespace {

// Failures of the database as a whole rather than of one statement: the work may succeed
// later, so the caller hears StoreUnavailable instead of a plain "no".
bool Unavailable(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_NOMEM:
        case SQLITE_PROTOCOL:
            return true;
        default:
            return false;
    }
}

}  // namespace

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    failed_ = false;
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
    sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        failed_ = true;
        const std::string message = sqlite3_errmsg(sqlite3_db_handle(stmt_));
        if (Unavailable(rc)) {
            // A statement left mid-run keeps its read snapshot: end it before giving up.
            sqlite3_reset(stmt_);
            throw StoreUnavailable(message);
        }
        Log(LogLevel::Error, "sqlite: " + message);
    }
    return false;
}

bool Statement::Run() {
    while (Step()) {
    }
    const bool ok = !failed_;
    sqlite3_reset(stmt_);
    return ok;
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
    const void* p = sqlite3_column_blob(stmt_, column);
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string();
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Database::Database(const std::string& path) {
    // SQLite counts every allocation under a process-wide lock unless told otherwise, and
    // nothing here reads the counts. It can be told only before it starts, so at the first
    // open (later calls are refused and change nothing).
    static const bool quiet = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)quiet;
    // Opening reports its failures through Ok() and Error(), never by throwing.
    throwing_ = false;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error_ = db_ ? sqlite3_errmsg(db_) : "cannot open database";
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 5000);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        error_ = "the database file is read-only";
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // WAL lets readers run beside the batched history writer; NORMAL sync is safe with WAL
    // (a power cut may lose the last commits, never corrupts the file). The history's
    // indexes are written all over: 8 MB of page cache keeps their pages from being read
    // again for every batch.
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
        !Exec("PRAGMA foreign_keys=ON") || !Exec("PRAGMA cache_size=-8192")) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    throwing_ = true;
}

Database::~Database() {
    cache_.clear();
    if (db_) sqlite3_close(db_);
}

bool Database::Exec(std::string_view sql) {
    char* msg = nullptr;
    const std::string text(sql);
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        error_ = msg ? msg : sqlite3_errmsg(db_);
        sqlite3_free(msg);
        if (Unavailable(rc) && throwing_) throw StoreUnavailable(error_);
        Log(LogLevel::Error, "sqlite: " + error_);
        return false;
    }
    return true;
}

Statement* Database::Prepare(std::string_view sql) {
    auto it = cache_.find(std::string(sql));
    if (it != cache_.end()) return &it->second->Reset();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // Preparing reads the schema, which a lock can hold up too.
        if (Unavailable(rc)) throw StoreUnavailable(sqlite3_errmsg(db_));
        Log(LogLevel::Error, std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
        return nullptr;
    }
    auto& slot = cache_[std::string(sql)];
    slot = std::make_unique<Statement>(stmt);
    return slot.get();
}

int Database::SchemaVersion() {
    Statement* s = Prepare("PRAGMA user_version");
    if (!s || !s->Step()) return -1;
    const int version = static_cast<int>(s->Int(0));
    // A statement left on a row keeps its read snapshot (and blocks checkpoints).
    s->Reset();
    return version;
}

bool Database::Migrate(const std::vector<std::string_view>& migrations) {
    int version = SchemaVersion();
    if (version < 0) return false;
    for (std::size_t i = static_cast<std::size_t>(version); i < migrations.size(); ++i) {
        Transaction tx(*this);
        if (!Exec(migrations[i]) || !Exec("PRAGMA user_version = " + std::to_string(i + 1)) ||
            !tx.Commit()) {
            error_ = "migration " + std::to_string(i + 1) + " failed: " + error_;
            return false;
        }
    }
    return true;
}

void Database::SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }

bool Database::AddTextFunction(const char* name, TextFunction fn) {
    if (!db_) return false;
    const auto call = [](sqlite3_context* ctx, int, sqlite3_value** args) {
        const auto f = reinterpret_cast<TextFunction>(sqlite3_user_data(ctx));
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
        const std::string out =
            f(text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(args[0])))
                   : std::string_view());
        sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    };
    return sqlite3_create_function_v2(db_, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                      reinterpret_cast<void*>(fn), call, nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
}

void Database::Rollback() {
    // Runs from destructors while an exception may be under way: never throws.
    throwing_ = false;
    Exec("ROLLBACK");
    throwing_ = true;
}

std::int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Database::Changes() const { return sqlite3_changes(db_); }

}  // namespace tarnix::server
