// The local backend's request parsing and limits, without a database: the
// query-string grammar with valid and hostile inputs, the JSON depth check,
// the Host rule and the sign-in limiter.
#include <QTest>

#include <httplib.h>

#include "json_body.hpp"
#include "rate_limit.hpp"
#include "request_limits.hpp"
#include "rest_query.hpp"

using namespace brinka;

// The data tables carry std::string through addColumn and QFETCH, which store values as Qt
// meta-types.
Q_DECLARE_METATYPE(std::string)

namespace {

// Turns raw query text into a Query the way a request would. The HTTP library decodes the percent
// escapes, so the rows below are written as they stand in a URL. Its parameter map is sorted by
// key, so conditions come out in key order, not in the order written.
Query parseQueryString(const std::string& text) {
    httplib::Params params;
    httplib::detail::parse_query_text(text, params);
    return parse_query({params.begin(), params.end()});
}

// A short, stable picture of a parsed query to compare against.
std::string describe(const Condition& c) {
    // Recursive: a group prints its children in brackets, joined by commas, and `negate` puts "not
    // " before a group or a leaf alike, as in "not and(a eq 1,b neq 2)".
    std::string out = c.negate ? "not " : "";
    if (c.kind != Condition::Kind::Leaf) {
        out += c.kind == Condition::Kind::And ? "and(" : "or(";
        for (std::size_t i = 0; i < c.children.size(); ++i)
            out += (i ? "," : "") + describe(c.children[i]);
        return out + ")";
    }
    out += c.column + " " + c.op + " ";
    // An "in" condition keeps its values in `list`, not in `value`. They are joined with "|" so
    // that an item holding a comma stays visible as one item: 1|2|3,4 is three items.
    if (c.op == "in") {
        for (std::size_t i = 0; i < c.list.size(); ++i)
            out += (i ? "|" : "") + c.list[i];
        return out;
    }
    return out + c.value;
}

// Prints alias, name, hint and nested selection in the order the query grammar has them, so a
// select list that was parsed correctly reads like its source:
// collection:collections!parent_id(*).
std::string describe(const std::vector<SelectNode>& nodes) {
    std::string out;
    for (const auto& n : nodes) {
        out += out.empty() ? "" : ",";
        out += n.star ? "*" : (n.alias.empty() ? "" : n.alias + ":") + n.name;
        if (!n.hint.empty())
            out += "!" + n.hint;
        if (n.embed)
            out += "(" + describe(n.children) + ")";
    }
    return out;
}

std::string describe(const Query& q) {
    // An empty select list prints as "*", so a query without `select` looks the same as one that
    // asks for every column.
    std::string out = "select " + (q.select.empty() ? std::string("*") : describe(q.select));
    for (const auto& c : q.where)
        out += "; where " + describe(c);
    for (const auto& o : q.order)
        out += "; order " + o.column + (o.desc ? " desc" : " asc") +
               (o.nulls == 2   ? " nullslast"
                : o.nulls == 1 ? " nullsfirst"
                               : "");
    // A negative limit stands for none, so "limit 0" would still be printed. An offset of 0
    // changes nothing and is left out.
    if (q.limit >= 0)
        out += "; limit " + std::to_string(q.limit);
    if (q.offset > 0)
        out += "; offset " + std::to_string(q.offset);
    return out;
}

} // namespace

// Each pair of a _data slot and its test runs the test once per row. The query tests go from text
// through parse_query to the SQL builders, which need only a TableInfo and a Binder, so no
// database is opened. The limiter and key tests pass their own times in, so nothing sleeps.
class BackendUnitTests : public QObject {
    Q_OBJECT

private slots:
    void validQueryStrings_data() {
        QTest::addColumn<std::string>("query");
        QTest::addColumn<std::string>("parsed");
        QTest::newRow("items with parent")
            << std::string("select=*,collection:collections!parent_id(*)")
            << std::string("select *,collection:collections!parent_id(*)");
        QTest::newRow("self embed") << std::string("select=*,parent:parent_id(*)")
                                    << std::string("select *,parent:parent_id(*)");
        // The expected order is id, parent_id, user_id because the parameters are sorted by key.
        // The last list item is quoted, so its escaped comma belongs to the value and does not
        // start a fourth item.
        QTest::newRow("filters") << std::string(
                                        "user_id=eq.u1&id=in.(1,2,%223%2C4%22)&parent_id=is.null")
                                 << std::string(
                                        "select *; where id in 1|2|3,4; where parent_id is null; "
                                        "where user_id eq u1");
        // Within quotes the comma, brackets and dots are plain text, and a backslash before a
        // quote (%5C%22) keeps that quote in the value.
        QTest::newRow("quoted search")
            << std::string(
                   "or=(title.ilike.%22%25a%2C(b).c%25%22,description.ilike.%22%25%5C%22q%25%22)")
            << std::string("select *; where or(title ilike %a,(b).c%,description ilike %\"q%)");
        QTest::newRow("order and page")
            << std::string("order=is_pinned.desc.nullslast,created_at.desc&offset=60&limit=30")
            << std::string("select *; order is_pinned desc nullslast; order created_at desc; "
                           "limit 30; offset 60");
        QTest::newRow("negated group") << std::string("not.and=(a.eq.1,b.neq.2)")
                                       << std::string("select *; where not and(a eq 1,b neq 2)");
    }
    void validQueryStrings() {
        QFETCH(std::string, query);
        QFETCH(std::string, parsed);
        QCOMPARE(describe(parseQueryString(query)), parsed);
    }

    // Hostile query strings: each is refused with a 400 (unparsable, or an
    // unknown column) before any SQL runs, never accepted in part.
    void hostileQueryStrings_data() {
        QTest::addColumn<std::string>("query");
        // Puts `n` openers before `inner` and `n` closing brackets after it: deep("or(", 2,
        // "a.eq.1") is or(or(a.eq.1)). The brackets always balance.
        const auto deep = [](const char* open, int n, const char* inner) {
            std::string s;
            for (int i = 0; i < n; ++i)
                s += open;
            s += inner;
            return s + std::string(static_cast<std::size_t>(n), ')');
        };
        QTest::newRow("unknown operator") << std::string("title=like2.x");
        QTest::newRow("no operator") << std::string("title=x");
        QTest::newRow("unclosed group") << std::string("or=(a.eq.1");
        QTest::newRow("stray closing") << std::string("or=(a.eq.1))");
        QTest::newRow("unterminated quote") << std::string("or=(a.eq.%22x)");
        QTest::newRow("quote inside value") << std::string("or=(a.eq.%22x%22y%22)");
        QTest::newRow("bad in list") << std::string("id=in.1,2");
        QTest::newRow("bad is value") << std::string("id=is.maybe");
        QTest::newRow("cast in select") << std::string("select=id::text");
        QTest::newRow("json path in select") << std::string("select=data->x");
        QTest::newRow("quoted select") << std::string("select=%22id%22");
        QTest::newRow("hint on a column") << std::string("select=id!inner");
        QTest::newRow("empty select item") << std::string("select=id,,title");
        QTest::newRow("order injection") << std::string("order=title;drop");
        QTest::newRow("order direction") << std::string("order=title.sideways");
        QTest::newRow("limit text") << std::string("limit=1;select");
        QTest::newRow("negative offset") << std::string("offset=-1");
        // Twenty digits, more than an unsigned 64-bit integer holds, so the number has to be
        // refused instead of wrapping round to a small limit.
        QTest::newRow("huge limit") << std::string("limit=99999999999999999999");
        QTest::newRow("deep embeds") << "select=" + deep("p:parent_id(", 40, "*");
        QTest::newRow("deep logic") << "or=(" + deep("or(", 40, "a.eq.1") + ")";
        QTest::newRow("very deep logic") << "and=(" + deep("and(", 3000, "a.eq.1") + ")";
    }
    void hostileQueryStrings() {
        QFETCH(std::string, query);
        // Parsing sees only text and has no columns to compare with. The builders check names
        // against this table, which is why the test calls them as well.
        const TableInfo items{"items", {"id", "title", "user_id"}};
        try {
            const Query q = parseQueryString(query);
            Binder binder;
            (void)build_where(items, "_t", q.where, binder);
            (void)build_order(items, "_t", q.order);
            // Reached only when neither the parser nor a builder threw. Another kind of exception
            // is not caught below, so it does not pass as a refusal.
            QFAIL(("accepted: " + describe(q)).c_str());
        } catch (const RestError& e) {
            QVERIFY2(e.code == "PGRST100" || e.code == "42703", e.code.c_str());
            QCOMPARE(e.status, 400);
        }
    }

    // Filter values travel as bound parameters: none of their text reaches SQL.
    void valuesAreBoundNeverWritten() {
        const TableInfo items{"items", {"id", "title"}};
        // Decoded, the values hold quotes, semicolons, a comment mark and a closing bracket, in a
        // plain filter, in a group and in a list.
        const Query q = parseQueryString(
            "title=eq.%27%3B%20drop%20table%20items%3B--&or=(title.ilike.%22%25%27)--%25%22,id.in.("
            "1,%22x%27%22))");
        Binder binder;
        const std::string sql = build_where(items, "_t", q.where, binder);
        QVERIFY(sql.find("drop") == std::string::npos);
        QVERIFY(sql.find('\'') == std::string::npos);
        // Three parameters: the ilike pattern, the id list as a whole and the title value. The
        // pattern comes first because the key "or" sorts before "title".
        QCOMPARE(binder.params.size(), std::size_t(3));
        QCOMPARE(*binder.params[0], std::string("%')--%"));
    }

    void jsonDepth_data() {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<bool>("within");
        QTest::newRow("flat") << std::string("{\"a\":[1,2,{\"b\":3}]}") << true;
        // This row and the next stand on both sides of the limit: 64 open levels pass, one more
        // does not.
        QTest::newRow("64 levels") << std::string(64, '[') + std::string(64, ']') << true;
        QTest::newRow("65 levels") << std::string(65, '[') + std::string(65, ']') << false;
        QTest::newRow("brackets in strings") << "[\"" + std::string(500, '[') + "\"]" << true;
        // The escaped quote does not end the string, so the 100 braces stand outside it and count.
        // A scan that missed the backslash would take them for string text and let them pass.
        QTest::newRow("escaped quote") << "[\"\\\"\" " + std::string(100, '{') << false;
        // Only depth is judged here. Closers without openers are not JSON, but they are not too
        // deep either.
        QTest::newRow("unbalanced closers") << std::string(500, ']') + "[[]]" << true;
    }
    void jsonDepth() {
        QFETCH(std::string, text);
        QFETCH(bool, within);
        QCOMPARE(json_depth_within(text, kMaxJsonDepth), within);
        // Checked for the deep rows only, since a row within the limit may still fail to parse.
        if (!within)
            QCOMPARE(read_json(text).status, JsonRead::TooDeep);
    }

    void hostNames_data() {
        QTest::addColumn<std::string>("host");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("loopback address") << std::string("127.0.0.1:54321") << true;
        QTest::newRow("localhost") << std::string("LocalHost") << true;
        QTest::newRow("v6 loopback") << std::string("[::1]:80") << true;
        QTest::newRow("public host") << std::string("brinka.lan:8080") << true;
        QTest::newRow("rebinding name") << std::string("attacker.example:54321") << false;
        // Here and in the next row an allowed name is only the start of a longer one. The whole
        // name has to match.
        QTest::newRow("loopback prefix") << std::string("127.0.0.1.attacker.example") << false;
        QTest::newRow("localhost suffix") << std::string("localhost.attacker.example") << false;
        QTest::newRow("empty") << std::string() << false;
        QTest::newRow("broken v6") << std::string("[::1") << false;
        QTest::newRow("v6 junk") << std::string("[::1]x") << false;
    }
    void hostNames() {
        QFETCH(std::string, host);
        QFETCH(bool, allowed);
        Config cfg;
        // Set without a port, yet the row with port 8080 is allowed: the port plays no part in the
        // comparison.
        cfg.public_host = "brinka.lan";
        QCOMPARE(host_allowed(host, cfg), allowed);
    }

    void signInLimiter() {
        // Three attempts are recorded, at 0, 1 and 2 seconds, and the key must not be exhausted
        // before the third is in. At 30 seconds all three still count. At 61 the first has left
        // the window, so fewer than three remain.
        RateLimiter limiter(3);
        const auto t0 = RateLimiter::Clock::now();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!limiter.exhausted("a@x", t0));
            limiter.record("a@x", t0 + std::chrono::seconds(i));
        }
        QVERIFY(limiter.exhausted("a@x", t0 + std::chrono::seconds(30)));
        QVERIFY2(!limiter.exhausted("b@x", t0), "other keys are not affected");
        QVERIFY2(!limiter.exhausted("a@x", t0 + std::chrono::seconds(61)),
                 "the oldest attempt left the window");
        // Two attempts at the same instant count as two.
        RateLimiter hourly(2, std::chrono::hours(1));
        hourly.record("c", t0);
        hourly.record("c", t0);
        QVERIFY2(hourly.exhausted("c", t0 + std::chrono::minutes(59)), "a longer window holds");
    }

    // The clients an account signed in from: a full set forgets its oldest
    // keys, never the one just remembered.
    void recentKeys() {
        // Room for four keys, each kept for an hour. k0 to k3 fill it, and k4 then pushes out k0,
        // the oldest. At 59 minutes k0 would still be within its hour, so its absence shows the
        // size limit at work and not its age.
        RecentKeys keys(std::chrono::hours(1), 4);
        const auto t0 = RecentKeys::Clock::now();
        for (int i = 0; i < 4; ++i)
            keys.remember("k" + std::to_string(i), t0 + std::chrono::seconds(i));
        const auto later = t0 + std::chrono::minutes(59);
        QVERIFY(keys.contains("k0", later));
        keys.remember("k4", t0 + std::chrono::seconds(10));
        QVERIFY(keys.contains("k4", later));
        QVERIFY(keys.contains("k3", later));
        QVERIFY(!keys.contains("k0", later));
        QVERIFY2(!keys.contains("k4", t0 + std::chrono::hours(2)),
                 "remembered for the period only");
    }
};

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(BackendUnitTests)
#include "backend_unit_tests.moc"
