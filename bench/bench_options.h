#pragma once

// The command-line options the benchmarks over generated libraries share.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace brinka::bench {

// How many rounds of each measure: the full figure, and --quick's.
struct Rounds {
    int full = 5;
    int quick = 1;
};

inline void addRoundOptions(QCommandLineParser& parser, Rounds rounds) {
    parser.addOption({QStringLiteral("rounds"),
                      QStringLiteral("Rounds of each measure (the median is printed)."),
                      QStringLiteral("n"), QString::number(rounds.full)});
    parser.addOption({QStringLiteral("quick"),
                      QStringLiteral("%1 round(s) of each: a few seconds.").arg(rounds.quick)});
}

[[nodiscard]] inline int roundsFrom(const QCommandLineParser& parser, Rounds rounds) {
    return parser.isSet(QStringLiteral("quick"))
               ? rounds.quick
               : std::max(1, parser.value(QStringLiteral("rounds")).toInt());
}

// A benchmark over a mirror file made by bench-data: the file and the rounds.
struct MirrorRun {
    QString mirror;
    int rounds = 1;
};

// Reads --mirror FILE, --rounds N and --quick; absent, with a line on
// stderr, when the file is missing.
[[nodiscard]] inline std::optional<MirrorRun> mirrorRunFrom(const QCoreApplication& app,
                                                            Rounds rounds, const char* program) {
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("mirror"),
                      QStringLiteral("The mirror file to run over (made by bench-data)."),
                      QStringLiteral("file")});
    addRoundOptions(parser, rounds);
    parser.process(app);
    MirrorRun run{parser.value(QStringLiteral("mirror")), roundsFrom(parser, rounds)};
    if (run.mirror.isEmpty() || !QFile::exists(run.mirror)) {
        std::fprintf(stderr, "%s: --mirror FILE (made by bench-data) is needed\n", program);
        return std::nullopt;
    }
    return run;
}

} // namespace brinka::bench
