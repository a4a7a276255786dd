// libpq access: one connection per worker thread, parameterised statements
// only, and errors carried with their SQLSTATE.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <libpq-fe.h>

namespace brinka {

struct PgError {
    std::string sqlstate;
    std::string message;
    std::string detail;
    std::string hint;
};

class PgException : public std::runtime_error {
public:
    explicit PgException(PgError e) : std::runtime_error(e.message), error(std::move(e)) {}
    PgError error;
};

using Param = std::optional<std::string>;
using Params = std::vector<Param>;

class PgResult {
public:
    explicit PgResult(PGresult* r) : r_(r, &PQclear) {}
    [[nodiscard]] int rows() const { return PQntuples(r_.get()); }
    [[nodiscard]] bool is_null(int row, int col) const {
        return PQgetisnull(r_.get(), row, col) != 0;
    }
    [[nodiscard]] std::string get(int row, int col) const {
        return std::string(PQgetvalue(r_.get(), row, col), PQgetlength(r_.get(), row, col));
    }
    [[nodiscard]] std::optional<std::string> opt(int row, int col) const {
        if (is_null(row, col))
            return std::nullopt;
        return get(row, col);
    }

private:
    std::unique_ptr<PGresult, decltype(&PQclear)> r_;
};

// Sets the connection string once, and settings every connection starts
// with; each thread then opens its own connection on first use and reopens
// it when it was lost.
void pg_configure(const std::string& conninfo,
                  std::vector<std::pair<std::string, std::string>> settings = {});

PgResult pg_exec(const std::string& sql, const Params& params = {});

// One transaction on this thread's connection; rolls back unless committed.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    bool open_ = true;
};

std::string quote_ident(const std::string& name);

} // namespace brinka
