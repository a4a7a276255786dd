// Scrolls a grid of the library's item cards over 10,000 items and reports
// the frame times: how long each frame took from one swap to the next while
// the grid moves 40 logical pixels a frame, creating and reusing cards.
//
//   bench library_scroll: the 95th percentile of the frame times vs the
//                         budget of one frame at 60 Hz (16.7 ms).
//
//   library_scroll_bench [--items N] [--frames N] [--quick]
//
// Run it on the platform to judge (the offscreen platform with the software
// renderer measures the CPU side only).

#include "bench/bench_line.h"

#include "core/services/cache/cache_helper.h"
#include "core/ui/qml_registration.h"
#include "modules/items/logic/items_list_model.h"
#include "shell/qml_engine.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

using namespace brinka;
using namespace brinka::bench;

namespace {

// Uses no random numbers, so runs with the same count scroll the same list. Ids run from "1" to
// `count`.
QList<ItemModel> makeItems(int count) {
    QList<ItemModel> items;
    items.reserve(count);
    const QDateTime start(QDate(2030, 1, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        ItemModel item;
        item.id = QString::number(i + 1);
        item.title =
            QStringLiteral("Saved page number %1 about something worth reading").arg(i + 1);
        item.url = QStringLiteral("https://example.com/articles/%1").arg(i + 1);
        // One minute older per item, so the list starts with the newest; item 10,000 is almost
        // seven days older than the first.
        item.createdAt = start.addSecs(-60LL * i);
        item.updatedAt = item.createdAt;
        item.tags = QStringList{QStringLiteral("reading"), QStringLiteral("later")};
        if (i % 3 == 0)
            item.platform = QStringLiteral("youtube");
        // Pins items 1, 51, 101 and so on: 200 of 10,000, spread over the list instead of gathered
        // at its top.
        item.isPinned = i % 50 == 0;
        items.append(item);
    }
    return items;
}

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("items"), QStringLiteral("Items in the list."),
                      QStringLiteral("n"), QStringLiteral("10000")});
    parser.addOption({QStringLiteral("frames"), QStringLiteral("Frames to scroll."),
                      QStringLiteral("n"), QStringLiteral("600")});
    parser.addOption({QStringLiteral("quick"), QStringLiteral("150 frames.")});
    parser.process(app);
    // Text that is not a number reads as 0 and is raised to 1 here, and to 10 for the frames
    // below. --quick wins over --frames.
    const int itemCount = std::max(1, parser.value(QStringLiteral("items")).toInt());
    const int frameCount = parser.isSet(QStringLiteral("quick"))
                               ? 150
                               : std::max(10, parser.value(QStringLiteral("frames")).toInt());

    // Theme and language read the preferences: a throwaway file serves.
    const QTemporaryDir folder;
    CacheHelper::initAt(folder.filePath(QStringLiteral("preferences.json")));

    // Declared before the view, so it is destroyed after it and the grid never outlives its model.
    ItemsListModel model;
    model.setItems(makeItems(itemCount));

    QQuickView view;
    setupQmlEngine(*view.engine());
    // Must be set before setSource(), because the QML below looks up benchItems while it loads.
    view.rootContext()->setContextProperty(QStringLiteral("benchItems"), &model);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    const QString qmlPath = folder.filePath(QStringLiteral("ScrollBench.qml"));
    QFile qmlFile(qmlPath);
    if (!qmlFile.open(QIODevice::WriteOnly))
        return 1;
    // Four columns in a 1280 pixel window make cells 320 wide and about 376 high, so at 40 pixels
    // a frame a new row comes in about every nine frames. The default 600 frames move 24,000
    // pixels through some 941,000, far from the end.
    qmlFile.write(QByteArrayLiteral(R"QML(
import QtQuick
import Brinka.Items
GridView {
    objectName: "grid"
    model: benchItems
    reuseItems: true
    cellWidth: width / 4
    cellHeight: cellWidth / 0.85
    delegate: Item {
        required property var model
        width: GridView.view.cellWidth
        height: GridView.view.cellHeight
        GridItemCard { anchors.fill: parent; anchors.margins: 6; item: parent.model }
    }
}
)QML"));
    // Flushes the text to disk before the view reads the file.
    qmlFile.close();
    view.setSource(QUrl::fromLocalFile(qmlPath));
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.show();
    auto* grid = view.rootObject();

    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(frameCount));
    QElapsedTimer clock;
    // With `app` as the context, a swap signalled from a render thread is queued to the main
    // thread, where the grid may be touched. Each swap moves the grid and asks for the next frame,
    // which keeps the run going. The first swap only starts the clock, so N frame times take N + 1
    // swaps.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&] {
        if (clock.isValid())
            frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        // Checked before the grid moves again, so exactly `frameCount` times are kept.
        if (static_cast<int>(frames.size()) >= frameCount) {
            app.quit();
            return;
        }
        grid->setProperty("contentY", grid->property("contentY").toDouble() + 40.0);
        view.update();
    });
    // Asks for the first frame; the handler above asks for the later ones.
    view.update();
    app.exec();

    // A frame of exactly the budget does not count as slow.
    const double slow = static_cast<double>(
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > kFrameBudgetMs; }));
    // The budget takes the baseline's place, so a ratio of 1 means the 95th percentile just fits
    // one 60 Hz frame.
    printBenchLine("library_scroll", {percentile(frames, 0.95), "ms", 2}, {kFrameBudgetMs, "ms", 1},
                   "≤ 1: 19 frames in 20 within the budget");
    std::printf("library scroll: %d items, %zu frames\n", itemCount, frames.size());
    // Closing the window early can leave no frame times; the empty checks here and below avoid
    // reading past the end and dividing by zero.
    std::printf("  frame time ms: median %.2f  p95 %.2f  p99 %.2f  max %.2f\n",
                percentile(frames, 0.5), percentile(frames, 0.95), percentile(frames, 0.99),
                frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()));
    std::printf("  frames over %.1f ms: %.0f (%.1f %%)\n", kFrameBudgetMs, slow,
                frames.empty() ? 0.0 : 100.0 * slow / static_cast<double>(frames.size()));
    return 0;
}
