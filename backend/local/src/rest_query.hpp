// The PostgREST query grammar the clients use, parsed into a small tree and
// turned into SQL whose identifiers come from the catalog and whose values
// are all bound parameters.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pg.hpp"

namespace brinka {

// A PostgREST-style failure: code, HTTP status and the message parts.
struct RestError : std::runtime_error {
    RestError(int status_, std::string code_, std::string message_, std::string details_ = "",
              std::string hint_ = "")
        : std::runtime_error(message_), status(status_), code(std::move(code_)),
          message(std::move(message_)), details(std::move(details_)), hint(std::move(hint_)) {}
    int status;
    std::string code, message, details, hint;
};

struct SelectNode {
    bool star = false;
    std::string name;  // column, or the embedded table / foreign-key column
    std::string alias; // output key when given
    std::string hint;  // "!hint" of an embed
    bool embed = false;
    std::vector<SelectNode> children;
};

struct Condition {
    enum class Kind { Leaf, And, Or } kind = Kind::Leaf;
    bool negate = false;
    std::string column, op, value;
    std::vector<std::string> list; // values of "in"
    std::vector<Condition> children;
};

struct OrderTerm {
    std::string column;
    bool desc = false;
    int nulls = 0; // 0 default, 1 first, 2 last
};

struct Query {
    std::vector<SelectNode> select; // empty means "*"
    std::vector<Condition> where;   // joined with and
    std::vector<OrderTerm> order;
    long long limit = -1;
    long long offset = 0;
    // "on_conflict": the columns whose unique key an upsert meets.
    std::vector<std::string> on_conflict;
};

// Parses the decoded query parameters (in their order) into a Query.
Query parse_query(const std::vector<std::pair<std::string, std::string>>& params);
std::vector<SelectNode> parse_select(const std::string& text);
Condition parse_logic(const std::string& op, const std::string& text);

struct TableInfo {
    std::string name;
    std::vector<std::string> columns;
    [[nodiscard]] bool has(const std::string& c) const;
};

struct ForeignKey {
    std::string name, table, column, ref_table, ref_column;
    bool unique = false; // the referencing column is unique: one-to-one
};

// Catalog facts for the public schema. What was read is kept for every
// request of the process until the catalog's generation
// (brinka_api.catalog_state, moved on by every DDL) changes: a request
// reads the generation once, in its transaction, and the facts of that
// generation, reading only those not read before. Thread-safe: each worker
// thread's request has its own Catalog over the shared facts.
class Catalog {
public:
    Catalog();
    const TableInfo* table(const std::string& name);
    const std::vector<ForeignKey>& foreign_keys();

    struct Facts;

private:
    std::shared_ptr<Facts> facts_;
};

// Collects bound parameters while SQL is written.
class Binder {
public:
    std::string add(Param value) {
        params.push_back(std::move(value));
        return "$" + std::to_string(params.size());
    }
    Params params;
};

std::string build_select_list(Catalog& cat, const TableInfo& table, const std::string& alias,
                              const std::vector<SelectNode>& nodes, int& counter);
std::string build_where(const TableInfo& table, const std::string& alias,
                        const std::vector<Condition>& conds, Binder& binder);
std::string build_order(const TableInfo& table, const std::string& alias,
                        const std::vector<OrderTerm>& order);

const TableInfo& require_table(Catalog& cat, const std::string& name);

} // namespace brinka
