/*
 * Runs SQL through libpq on one connection per thread, opened at first use and replaced once it is
 * found broken. pg_configure fills globals that have no lock, so it must be called before other
 * threads run statements; each new connection applies those settings to its session. Failures
 * reach the caller as PgException. A Transaction only sends statements through pg_exec, so it and
 * the work it covers must stay on one thread.
 */
#include "pg.hpp"

namespace brinka {
namespace {

std::string g_conninfo;
std::vector<std::pair<std::string, std::string>> g_settings;

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};

thread_local std::unique_ptr<PGconn, ConnDeleter> t_conn;

std::string field(const PGresult* r, int code) {
    const char* v = PQresultErrorField(r, code);
    return v ? v : "";
}

PGconn* connection() {
    if (t_conn && PQstatus(t_conn.get()) == CONNECTION_OK)
        return t_conn.get();
    t_conn.reset(PQconnectdb(g_conninfo.c_str()));
    if (PQstatus(t_conn.get()) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied into the error before the reset
        // frees it.
        PgError e{"08006", "could not connect to the database", PQerrorMessage(t_conn.get()), ""};
        t_conn.reset();
        throw PgException(e);
    }
    // A runaway statement must not hold a worker for ever.
    PGresult* r = PQexec(t_conn.get(), "set statement_timeout = '15s'");
    PQclear(r);
    for (const auto& [name, value] : g_settings) {
        // The last argument, false, makes the setting last for the session and not just the
        // current transaction. set_config is used because SET takes no parameters.
        const char* values[] = {name.c_str(), value.c_str()};
        PQclear(PQexecParams(t_conn.get(), "select set_config($1, $2, false)", 2, nullptr, values,
                             nullptr, nullptr, 0));
    }
    return t_conn.get();
}

} // namespace

void pg_configure(const std::string& conninfo,
                  std::vector<std::pair<std::string, std::string>> settings) {
    g_conninfo = conninfo;
    g_settings = std::move(settings);
}

PgResult pg_exec(const std::string& sql, const Params& params) {
    // libpq reads parameters up to their first NUL, so "a\0b" would quietly
    // become "a": refused the way PostgreSQL refuses NUL in text.
    for (const auto& p : params) {
        if (p && p->find('\0') != std::string::npos)
            throw PgException(
                {"22021", "invalid byte sequence for encoding \"UTF8\": 0x00", "", ""});
    }
    PGconn* conn = connection();
    std::vector<const char*> values;
    values.reserve(params.size());
    // An empty optional becomes SQL NULL. The pointers borrow from params, which outlives the
    // call.
    for (const auto& p : params)
        values.push_back(p ? p->c_str() : nullptr);
    PGresult* raw = PQexecParams(conn, sql.c_str(), static_cast<int>(params.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0);
    const auto status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        PgError e;
        if (raw) {
            e.sqlstate = field(raw, PG_DIAG_SQLSTATE);
            e.message = field(raw, PG_DIAG_MESSAGE_PRIMARY);
            e.detail = field(raw, PG_DIAG_MESSAGE_DETAIL);
            e.hint = field(raw, PG_DIAG_MESSAGE_HINT);
            PQclear(raw);
        }
        // A broken connection is dropped so that the next call opens a new one; the failed
        // statement is not repeated.
        if (PQstatus(conn) != CONNECTION_OK) {
            t_conn.reset();
            if (e.sqlstate.empty())
                e.sqlstate = "08006";
        }
        if (e.sqlstate.empty())
            e.sqlstate = "XX000";
        if (e.message.empty())
            e.message = "database error";
        throw PgException(e);
    }
    return PgResult(raw);
}

std::string quote_ident(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // A quote inside the name is doubled: a"b becomes "a""b".
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

Transaction::Transaction() {
    pg_exec("begin");
}

Transaction::~Transaction() {
    if (!open_)
        return;
    // An exception leaving a destructor would end the program, so a failed rollback is swallowed.
    try {
        pg_exec("rollback");
    } catch (...) {
    }
}

void Transaction::commit() {
    // Cleared first, so the destructor sends no rollback after a commit that throws.
    open_ = false;
    pg_exec("commit");
}

} // namespace brinka
