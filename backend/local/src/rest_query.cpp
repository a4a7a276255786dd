/*
 * Turns the URL parameters of a REST call into trees of select nodes, conditions and order terms,
 * and those trees into SQL text. parse_query does the first half without touching the database;
 * the build functions do the second, checking tables and columns against the Catalog, quoting
 * names and passing filter values through a Binder. Either half refuses bad input by throwing
 * RestError. Catalog facts are shared between threads through g_facts, each set guarded by its own
 * mutex and replaced when the database reports another generation.
 */
#include "rest_query.hpp"

#include <algorithm>
#include <mutex>
#include <set>

namespace brinka {

// The parsers with their nesting depth, which is bounded.
std::vector<SelectNode> parse_select_at(const std::string& text, int depth);
// Declared ahead because it and parse_logic_item call each other.
Condition parse_logic_at(const std::string& op, const std::string& text, int depth);

namespace {

// Nesting of embeds and of and/or groups; the client uses two levels.
constexpr int kMaxNesting = 8;
// Embedded resources in one request, and rows in one to-many embed: an
// answer stays a bounded size however the select is written.
constexpr int kMaxEmbeds = 16;
// Written as a limit into each embed's subquery, so rows past it are left out without an error.
constexpr int kMaxEmbedRows = 1000;

// Returns the error for the call site to throw, so the end of the control flow is visible there.
RestError parse_error(const std::string& what, const std::string& text) {
    return RestError(400, "PGRST100", "\"failed to parse " + what + " (" + text + ")\"",
                     "unexpected input");
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Splits on commas outside parentheses and double quotes.
std::vector<std::string> split_top(const std::string& text, const std::string& what) {
    // The text a,b(c,d),"x,y" gives three parts: a, b(c,d) and "x,y". Quotes and parentheses stay
    // in the parts, for unquote or a nested parse to take off. Empty text gives one empty part,
    // not none, and callers rely on that to refuse it.
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            current += c;
            // The character after a backslash is taken along unseen, so an escaped quote does not
            // end the quoted stretch.
            if (c == '\\' && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == '"') {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // Failing at once catches text such as a)(b, whose depth would be back at zero by the
            // end.
            if (--depth < 0)
                throw parse_error(what, text);
        } else if (c == ',' && depth == 0) {
            parts.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted || depth != 0)
        throw parse_error(what, text);
    parts.push_back(current);
    return parts;
}

// A value written as "…" with backslash escapes, or as it stands.
std::string unquote(const std::string& v, const std::string& what) {
    // A value that does not start with a quote is returned untouched, with its backslashes and
    // later quotes.
    if (v.size() < 2 || v.front() != '"')
        return v;
    if (v.back() != '"')
        throw parse_error(what, v);
    std::string out;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        // The bound keeps the closing quote from being taken as an escaped character. "a\"b"
        // becomes a"b, while a quote inside without a backslash is refused below.
        if (v[i] == '\\' && i + 2 < v.size()) {
            out += v[++i];
        } else if (v[i] == '"') {
            throw parse_error(what, v);
        } else {
            out += v[i];
        }
    }
    return out;
}

// parse_op_value lets through just these names. A new one also needs a branch in build_condition,
// whose last branch treats whatever is left as "is".
const std::set<std::string> kOperators = {"eq",  "neq",  "gt",    "gte", "lt",
                                          "lte", "like", "ilike", "in",  "is"};

// "[not.]op.value" into a leaf condition.
void parse_op_value(Condition& leaf, const std::string& text, bool in_logic) {
    std::string rest = text;
    if (rest.rfind("not.", 0) == 0) {
        // For not.in.(1,2) the prefix flips the flag and the rest is read as in.(1,2).
        leaf.negate = !leaf.negate;
        rest = rest.substr(4);
    }
    // Just the first dot separates: eq.1.5 is the operator eq with the value 1.5.
    const auto dot = rest.find('.');
    if (dot == std::string::npos)
        throw parse_error("filter", text);
    leaf.op = rest.substr(0, dot);
    std::string value = rest.substr(dot + 1);
    if (!kOperators.count(leaf.op)) {
        throw RestError(400, "PGRST100", "\"failed to parse filter (" + text + ")\"",
                        "unknown operator " + leaf.op);
    }
    if (leaf.op == "in") {
        if (value.size() < 2 || value.front() != '(' || value.back() != ')') {
            throw parse_error("filter", text);
        }
        const std::string inner = value.substr(1, value.size() - 2);
        // An empty pair of parentheses is allowed and leaves the list empty; without this test
        // split_top would yield one empty item.
        if (!trim(inner).empty()) {
            for (const auto& item : split_top(inner, "filter"))
                leaf.list.push_back(unquote(item, "filter"));
        }
        return;
    }
    // Inside a group, commas and parentheses have a meaning, so a value containing them comes
    // quoted. A plain parameter has no such need and is taken as it stands, quotes included.
    if (in_logic)
        value = unquote(value, "logic tree");
    // The star is the wildcard that needs no escaping in a URL: ab* becomes ab%.
    if (leaf.op == "like" || leaf.op == "ilike")
        std::replace(value.begin(), value.end(), '*', '%');
    leaf.value = value;
}

Condition parse_logic_item(const std::string& raw, int depth) {
    std::string item = trim(raw);
    bool negate = false;
    // The prefix is taken off here just in front of a group. A leaf carries its negation after the
    // column, as in age.not.eq.5, and parse_op_value handles that.
    if (item.rfind("not.", 0) == 0 &&
        (item.rfind("not.and(", 0) == 0 || item.rfind("not.or(", 0) == 0)) {
        negate = true;
        item = item.substr(4);
    }
    for (const char* op : {"and", "or"}) {
        const std::string prefix = std::string(op) + "(";
        if (item.rfind(prefix, 0) == 0) {
            // The cut removes the operator but keeps the opening parenthesis, which parse_logic_at
            // requires. The depth grows by one per group, so nesting ends at kMaxNesting.
            Condition c = parse_logic_at(op, item.substr(std::string(op).size()), depth + 1);
            c.negate = negate;
            return c;
        }
    }
    Condition leaf;
    const auto dot = item.find('.');
    // A leaf needs a column name in front of its first dot. This also refuses the empty item of
    // "()", so a parsed group has at least one child and build_condition never writes empty
    // parentheses for it.
    if (dot == std::string::npos || dot == 0)
        throw parse_error("logic tree", raw);
    leaf.column = item.substr(0, dot);
    parse_op_value(leaf, item.substr(dot + 1), true);
    return leaf;
}

// The term created.desc.nullslast becomes the column created, descending, with nulls set to 2. The
// words after the column may come in either order.
std::vector<OrderTerm> parse_order(const std::string& text) {
    std::vector<OrderTerm> terms;
    for (const auto& raw : split_top(text, "order")) {
        std::vector<std::string> parts;
        std::string part;
        for (char c : trim(raw)) {
            if (c == '.') {
                parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        parts.push_back(part);
        // An empty order parameter ends here too, because split_top hands back one empty part.
        if (parts.empty() || parts[0].empty() || parts.size() > 3)
            throw parse_error("order", text);
        OrderTerm term;
        term.column = parts[0];
        for (std::size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "asc")
                term.desc = false;
            else if (parts[i] == "desc")
                term.desc = true;
            else if (parts[i] == "nullsfirst")
                term.nulls = 1;
            else if (parts[i] == "nullslast")
                term.nulls = 2;
            else
                throw parse_error("order", text);
        }
        terms.push_back(term);
    }
    return terms;
}

long long parse_count(const std::string& name, const std::string& text) {
    // Twelve digits are far below the range of long long, so neither the conversion nor adding a
    // row count to an offset can overflow. A sign is not a digit and is refused.
    if (text.empty() || text.size() > 12 || !std::all_of(text.begin(), text.end(), ::isdigit)) {
        throw RestError(400, "PGRST100", "\"failed to parse " + name + " (" + text + ")\"",
                        "expected a non-negative integer");
    }
    return std::stoll(text);
}

std::string column_error_table(const TableInfo& t) {
    return t.name;
}

// Answers with PostgreSQL's own code for an undefined column, before the name gets into any SQL.
void require_column(const TableInfo& t, const std::string& column) {
    if (!t.has(column)) {
        throw RestError(400, "42703",
                        "column " + column_error_table(t) + "." + column + " does not exist");
    }
}

// Writes a PostgreSQL array literal. Each element is quoted, so commas, braces, empty strings and
// the word NULL stay plain text, and quotes and backslashes are escaped. No elements give {}.
std::string array_literal(const std::vector<std::string>& values) {
    std::string out = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        out += '"';
        for (char c : values[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// Writes one condition, and for a group its children by recursion. The text and the values added
// to the binder belong together, so a condition built twice would also bind its values twice.
std::string build_condition(const TableInfo& t, const std::string& alias, const Condition& c,
                            Binder& binder) {
    std::string sql;
    if (c.kind != Condition::Kind::Leaf) {
        const char* joiner = c.kind == Condition::Kind::And ? " and " : " or ";
        // The parentheses keep an "or" group whole when build_where joins it to other filters with
        // "and".
        sql = "(";
        for (std::size_t i = 0; i < c.children.size(); ++i) {
            if (i)
                sql += joiner;
            sql += build_condition(t, alias, c.children[i], binder);
        }
        sql += ")";
    } else {
        require_column(t, c.column);
        const std::string lhs = alias + "." + quote_ident(c.column);
        static const std::map<std::string, std::string> comparisons = {
            {"eq", "="}, {"neq", "<>"}, {"gt", ">"}, {"gte", ">="}, {"lt", "<"}, {"lte", "<="}};
        if (auto it = comparisons.find(c.op); it != comparisons.end()) {
            sql = lhs + " " + it->second + " " + binder.add(c.value);
        } else if (c.op == "like" || c.op == "ilike") {
            // The cast lets patterns be matched against columns that are not text, such as
            // numbers.
            sql = lhs + "::text " + c.op + " " + binder.add(c.value);
        } else if (c.op == "in") {
            // The list is one bound array, not one placeholder per item. An empty list thus stays
            // valid SQL and matches nothing, where "in ()" would be a syntax error.
            sql = lhs + " = any(" + binder.add(array_literal(c.list)) + ")";
        } else { // is
            // Folded to lower case so that is.NULL works too. The test itself is taken from the
            // fixed table below, as keywords cannot be bound as parameters.
            std::string v = c.value;
            std::transform(v.begin(), v.end(), v.begin(), ::tolower);
            static const std::map<std::string, std::string> tests = {{"null", "is null"},
                                                                     {"not_null", "is not null"},
                                                                     {"true", "is true"},
                                                                     {"false", "is false"},
                                                                     {"unknown", "is unknown"}};
            const auto it = tests.find(v);
            if (it == tests.end()) {
                throw RestError(400, "PGRST100", "\"failed to parse filter (is." + c.value + ")\"",
                                "expected null, not_null, true, false or unknown");
            }
            sql = lhs + " " + it->second;
        }
    }
    // "not" binds more loosely than a comparison, so it negates the whole of it without
    // parentheses. Where the column is null the result stays null, and the row matches neither
    // form.
    return c.negate ? "not " + sql : sql;
}

} // namespace

std::vector<SelectNode> parse_select(const std::string& text) {
    return parse_select_at(text, 0);
}

std::vector<SelectNode> parse_select_at(const std::string& text, int depth) {
    if (depth > kMaxNesting)
        throw parse_error("select parameter", text);
    std::vector<SelectNode> nodes;
    for (const auto& raw : split_top(text, "select parameter")) {
        const std::string item = trim(raw);
        // Refuses a stray comma as in a,,b and also an empty select parameter. Leaving the
        // parameter out is different: the node list is then empty and stands for all columns.
        if (item.empty())
            throw parse_error("select parameter", text);
        SelectNode node;
        if (item == "*") {
            node.star = true;
            nodes.push_back(node);
            continue;
        }
        // For author:users!author_id(name,email) the children are name and email and the head is
        // author:users!author_id. The steps below take off the alias author and the hint
        // author_id, which leaves the name users.
        std::string head = item;
        const auto paren = item.find('(');
        if (paren != std::string::npos) {
            if (item.back() != ')')
                throw parse_error("select parameter", text);
            node.embed = true;
            const std::string inner = item.substr(paren + 1, item.size() - paren - 2);
            // Empty parentheses leave no children, which build_select_list reads as all columns of
            // the embedded table.
            node.children =
                trim(inner).empty() ? std::vector<SelectNode>{} : parse_select_at(inner, depth + 1);
            head = item.substr(0, paren);
        }
        // Casts, quoted names and JSON paths are not supported in a select and are refused, not
        // ignored.
        if (head.find("::") != std::string::npos || head.find('"') != std::string::npos ||
            head.find("->") != std::string::npos) {
            throw parse_error("select parameter", text);
        }
        if (const auto colon = head.find(':'); colon != std::string::npos) {
            node.alias = trim(head.substr(0, colon));
            head = head.substr(colon + 1);
        }
        if (const auto bang = head.find('!'); bang != std::string::npos) {
            node.hint = trim(head.substr(bang + 1));
            head = head.substr(0, bang);
            if (node.hint == "inner" || node.hint == "left")
                node.hint.clear();
            // A hint picks a relationship, so it has no meaning on a plain column.
            if (!node.embed)
                throw parse_error("select parameter", text);
        }
        node.name = trim(head);
        // The first colon went with the alias, so another one, as in a:b:c, is an error.
        if (node.name.empty() || (head.find(':') != std::string::npos)) {
            throw parse_error("select parameter", text);
        }
        nodes.push_back(node);
    }
    return nodes;
}

Condition parse_logic(const std::string& op, const std::string& text) {
    return parse_logic_at(op, text, 0);
}

Condition parse_logic_at(const std::string& op, const std::string& text, int depth) {
    // The length is tested first because front and back need a character to look at, and a lone
    // parenthesis must not pass as both ends.
    if (depth > kMaxNesting || text.size() < 2 || text.front() != '(' || text.back() != ')') {
        throw parse_error("logic tree", text);
    }
    Condition group;
    group.kind = op == "and" ? Condition::Kind::And : Condition::Kind::Or;
    for (const auto& item : split_top(text.substr(1, text.size() - 2), "logic tree")) {
        group.children.push_back(parse_logic_item(item, depth));
    }
    return group;
}

// Filters and groups add up and are later joined with "and", while a repeated select, order, limit
// or offset replaces the earlier one. Names are not checked here, since that takes the catalog.
Query parse_query(const std::vector<std::pair<std::string, std::string>>& params) {
    Query q;
    for (const auto& [key, value] : params) {
        if (key == "select") {
            q.select = parse_select(value);
        } else if (key == "order") {
            q.order = parse_order(value);
        } else if (key == "limit") {
            q.limit = parse_count("limit", value);
        } else if (key == "offset") {
            q.offset = parse_count("offset", value);
        } else if (key == "or" || key == "and") {
            q.where.push_back(parse_logic(key, value));
        } else if (key == "not.or" || key == "not.and") {
            // Cutting four characters turns not.or into or; the negation is then set on the group
            // as a whole.
            Condition c = parse_logic(key.substr(4), value);
            c.negate = true;
            q.where.push_back(c);
        } else if (key == "on_conflict") {
            std::size_t from = 0;
            // The comparison includes the end so that a trailing comma is noticed: for "a," the
            // second round starts at 2, the size, finds an empty name and throws. After the last
            // column, from is one past the size and the loop ends.
            while (from <= value.size()) {
                const std::size_t comma = std::min(value.find(',', from), value.size());
                const std::string column = value.substr(from, comma - from);
                if (column.empty())
                    throw RestError(400, "PGRST100", "Invalid on_conflict", "An empty column name");
                q.on_conflict.push_back(column);
                from = comma + 1;
            }
        } else if (key == "columns") {
            // accepted and not needed: inserts take the body's own keys
        } else {
            // Any other parameter is taken as a filter on a column of that name, so a misspelt
            // option ends in build_condition's unknown-column error.
            Condition leaf;
            leaf.column = key;
            parse_op_value(leaf, value, false);
            q.where.push_back(leaf);
        }
    }
    return q;
}

bool TableInfo::has(const std::string& c) const {
    return std::find(columns.begin(), columns.end(), c) != columns.end();
}

// The facts of one catalog generation; a node of the maps stays where it
// is while others are added, so a request keeps its pointers.
struct Catalog::Facts {
    std::string generation;
    // Guards the members below; the generation is set before the facts are shared and does not
    // change afterwards.
    std::mutex mutex;
    std::map<std::string, TableInfo> tables;
    // Names looked up in vain, kept so that asking again costs no query within this generation.
    std::set<std::string> missing;
    std::vector<ForeignKey> fks;
    bool fks_loaded = false;
};

namespace {

std::mutex g_facts_mutex;
// Each Catalog holds its own shared pointer, so replacing this one leaves running requests with
// the facts they started with.
std::shared_ptr<Catalog::Facts> g_facts;

} // namespace

// Each Catalog costs one small query for the generation, and the costlier lookups are reused while
// it stays the same. The query runs before the lock is taken, so threads do not wait for each
// other's database round trip here.
Catalog::Catalog() {
    const PgResult r = pg_exec("select generation::text from brinka_api.catalog_state");
    const std::string generation = r.rows() > 0 ? r.get(0, 0) : std::string();
    std::lock_guard lock(g_facts_mutex);
    // Without a row the generation is empty and nothing would tell when facts went stale, so each
    // Catalog then starts with new ones.
    if (!g_facts || g_facts->generation != generation || generation.empty()) {
        g_facts = std::make_shared<Facts>();
        g_facts->generation = generation;
    }
    facts_ = g_facts;
}

// Returns null for an unknown name. The lock is held during the query, so a second thread asking
// for the same table waits and then finds it stored. The pointer stays valid as long as this
// Catalog, which keeps the facts alive.
const TableInfo* Catalog::table(const std::string& name) {
    std::lock_guard lock(facts_->mutex);
    if (auto it = facts_->tables.find(name); it != facts_->tables.end())
        return &it->second;
    if (facts_->missing.count(name))
        return nullptr;
    const PgResult r = pg_exec(
        "select a.attname from pg_catalog.pg_attribute a "
        "join pg_catalog.pg_class c on c.oid = a.attrelid "
        "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = 'public' and c.relname = $1 and c.relkind in ('r','v','m','p','f') "
        "and a.attnum > 0 and not a.attisdropped order by a.attnum",
        {name});
    // The query lists columns, so no rows means that no such relation, or none with a column,
    // exists in the public schema.
    if (r.rows() == 0) {
        facts_->missing.insert(name);
        return nullptr;
    }
    TableInfo info;
    info.name = name;
    for (int i = 0; i < r.rows(); ++i)
        info.columns.push_back(r.get(i, 0));
    return &facts_->tables.emplace(name, std::move(info)).first->second;
}

// Loads the foreign keys once per generation. The vector does not change after that, so callers
// may keep the reference and pointers into it while they hold the Catalog.
const std::vector<ForeignKey>& Catalog::foreign_keys() {
    std::lock_guard lock(facts_->mutex);
    if (facts_->fks_loaded)
        return facts_->fks;
    // Just keys of a single column are read. The last value tells whether that column alone has a
    // unique index; if so, at most one row can point at a given target, and the reverse embed is
    // an object instead of a list.
    const PgResult r =
        pg_exec("select con.conname, src.relname, sa.attname, dst.relname, da.attname, "
                "exists (select 1 from pg_catalog.pg_index i where i.indrelid = con.conrelid "
                "        and i.indisunique and i.indnkeyatts = 1 and i.indkey[0] = con.conkey[1]) "
                "from pg_catalog.pg_constraint con "
                "join pg_catalog.pg_class src on src.oid = con.conrelid "
                "join pg_catalog.pg_namespace sn on sn.oid = src.relnamespace "
                "join pg_catalog.pg_class dst on dst.oid = con.confrelid "
                "join pg_catalog.pg_namespace dn on dn.oid = dst.relnamespace "
                "join pg_catalog.pg_attribute sa on sa.attrelid = con.conrelid and sa.attnum = "
                "con.conkey[1] "
                "join pg_catalog.pg_attribute da on da.attrelid = con.confrelid and da.attnum = "
                "con.confkey[1] "
                "where con.contype = 'f' and array_length(con.conkey, 1) = 1 "
                "and sn.nspname = 'public' and dn.nspname = 'public' order by con.conname");
    for (int i = 0; i < r.rows(); ++i) {
        facts_->fks.push_back(
            {r.get(i, 0), r.get(i, 1), r.get(i, 2), r.get(i, 3), r.get(i, 4), r.get(i, 5) == "t"});
    }
    // Set last, so a query that throws leaves it false and the next call tries again.
    facts_->fks_loaded = true;
    return facts_->fks;
}

// The reference points into the catalog's facts and must not be used after cat is gone.
const TableInfo& require_table(Catalog& cat, const std::string& name) {
    const TableInfo* t = cat.table(name);
    if (!t) {
        throw RestError(404, "PGRST205",
                        "Could not find the table 'public." + name + "' in the schema cache");
    }
    return *t;
}

// Writes the select list for one level and calls itself for embeds. The counter is shared by
// reference across levels, which makes it both the source of unique aliases and the count checked
// against kMaxEmbeds.
std::string build_select_list(Catalog& cat, const TableInfo& table, const std::string& alias,
                              const std::vector<SelectNode>& nodes, int& counter) {
    if (nodes.empty())
        return alias + ".*";
    std::string sql;
    for (const auto& n : nodes) {
        if (!sql.empty())
            sql += ", ";
        if (n.star) {
            sql += alias + ".*";
            continue;
        }
        if (!n.embed) {
            require_column(table, n.name);
            sql += alias + "." + quote_ident(n.name);
            if (!n.alias.empty())
                sql += " as " + quote_ident(n.alias);
            continue;
        }
        // Find the relationship: by target table (optionally narrowed by the
        // hint), or by a foreign-key column of this table.
        struct Relation {
            const ForeignKey* fk;
            bool forward; // this table holds the foreign key
        };
        std::vector<Relation> relations;
        const TableInfo* target = cat.table(n.name);
        const auto& fks = cat.foreign_keys();
        if (target) {
            for (const auto& fk : fks) {
                // If orders has billing_id and shipping_id, both referring to addresses,
                // addresses!billing_id(city) picks the first. The constraint's name works as well.
                const bool hint_ok = n.hint.empty() || n.hint == fk.column || n.hint == fk.name;
                if (!hint_ok)
                    continue;
                // The two tests are not alternatives, because a self-reference meets both. For
                // employees.manager_id, a hinted embed takes just the forward direction, the
                // manager; without a hint both directions are found and the request is refused as
                // ambiguous.
                if (fk.table == table.name && fk.ref_table == target->name)
                    relations.push_back({&fk, true});
                if (fk.table == target->name && fk.ref_table == table.name &&
                    !(fk.table == fk.ref_table && !n.hint.empty())) {
                    relations.push_back({&fk, false});
                }
            }
        } else if (table.has(n.name)) {
            for (const auto& fk : fks) {
                if (fk.table == table.name && fk.column == n.name)
                    relations.push_back({&fk, true});
            }
            // A column that carries several foreign keys leaves target unset and falls into the
            // error below.
            if (relations.size() == 1)
                target = cat.table(relations[0].fk->ref_table);
        }
        if (relations.empty() || !target) {
            throw RestError(400, "PGRST200",
                            "Could not find a relationship between '" + table.name + "' and '" +
                                n.name + "' in the schema cache",
                            "Searched for a foreign key relationship between '" + table.name +
                                "' and '" + n.name +
                                "' in the schema 'public', but no matches were found.");
        }
        // Choosing one silently could return the wrong rows, so the client is told how to name a
        // foreign key.
        if (relations.size() > 1) {
            throw RestError(300, "PGRST201",
                            "Could not embed because more than one relationship was found for '" +
                                table.name + "' and '" + n.name + "'",
                            "",
                            "Try changing '" + n.name + "' to one of the foreign keys, e.g. '" +
                                n.name + "!" + relations[0].fk->column + "'");
        }
        const Relation rel = relations[0];
        const int k = ++counter;
        if (k > kMaxEmbeds) {
            throw RestError(400, "PGRST100", "too many embedded resources",
                            "at most " + std::to_string(kMaxEmbeds) + " per request");
        }
        const std::string e = "_e" + std::to_string(k);
        const std::string s = "_s" + std::to_string(k);
        // The children are built against the new alias, so their joins refer to this embed's row
        // and not to the outer table's.
        const std::string inner = build_select_list(cat, *target, e, n.children, counter);
        std::string join;
        bool to_one = true;
        // For posts.author_id referring to users.id, embedding users into posts joins _e1.id to
        // the post's author_id and gives one object. Embedding posts into users joins
        // _e1.author_id to the user's id and gives a list, unless the key is unique.
        if (rel.forward) {
            join = e + "." + quote_ident(rel.fk->ref_column) + " = " + alias + "." +
                   quote_ident(rel.fk->column);
        } else {
            join = e + "." + quote_ident(rel.fk->column) + " = " + alias + "." +
                   quote_ident(rel.fk->ref_column);
            to_one = rel.fk->unique;
        }
        const std::string from = "(select " + inner + " from public." + quote_ident(target->name) +
                                 " " + e + " where " + join + " limit " +
                                 std::to_string(kMaxEmbedRows) + ") " + s;
        // Every embedded row is charged to the answer as it is made, so a
        // select that multiplies rows stops at the limit, not at the memory.
        // Embeds are json, not jsonb: text that nests as it is, where jsonb
        // would take each level apart again (several times the memory).
        if (to_one) {
            // Without a matching row the subquery yields no row at all, so the embed is null.
            sql += "(select to_json(" + s + ") from " + from +
                   " where brinka_api.take_embedded_rows(1) limit 1)";
        } else {
            // Without matching rows json_agg is null, and the coalesce turns that into an empty
            // list.
            sql += "(select case when brinka_api.take_embedded_rows(count(*)) then "
                   "coalesce(json_agg(" +
                   s + "), '[]'::json) end from " + from + ")";
        }
        sql += " as " + quote_ident(n.alias.empty() ? n.name : n.alias);
    }
    return sql;
}

// The result starts with a space and is empty without conditions, so callers append it directly.
// Its values go into the binder, which must be the one whose parameters are sent with this
// statement.
std::string build_where(const TableInfo& table, const std::string& alias,
                        const std::vector<Condition>& conds, Binder& binder) {
    std::string sql;
    for (const auto& c : conds) {
        sql += sql.empty() ? " where " : " and ";
        sql += build_condition(table, alias, c, binder);
    }
    return sql;
}

std::string build_order(const TableInfo& table, const std::string& alias,
                        const std::vector<OrderTerm>& order) {
    std::string sql;
    for (const auto& o : order) {
        require_column(table, o.column);
        sql += sql.empty() ? " order by " : ", ";
        sql += alias + "." + quote_ident(o.column) + (o.desc ? " desc" : " asc");
        // Any other value leaves PostgreSQL's default: nulls last when ascending, first when
        // descending.
        if (o.nulls == 1)
            sql += " nulls first";
        if (o.nulls == 2)
            sql += " nulls last";
    }
    return sql;
}

} // namespace brinka
