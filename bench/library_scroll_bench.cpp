// Scrolls a grid of the library's item cards over 10,000 items and reports
// the frame times: how long each frame took from one swap to the next while
// the grid moves as a fling of 6,000 px/s does on a 60 Hz display (100
// logical pixels a frame), creating and reusing cards. It also counts what
// one card is made of and the effects on screen.
//
//   bench library_scroll: the 95th percentile of the frame times vs the
//                         budget of one frame at 60 Hz (16.7 ms).
//
//   library_scroll_bench [--items N] [--frames N] [--speed PX_PER_S] [--quick]
//
// Run it on the platform to judge: scripts/bench gives it an X server (the
// offscreen platform with the software renderer measures the CPU side only).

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
#include <QSet>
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

// What a subtree is made of: its visual items, every object (handlers,
// animations, timers, items), and the graphical effects by type.
struct Census {
    int items = 0;
    int objects = 0;
    int opacityMasks = 0;
    int blurs = 0;
    int cards = 0;
};

// Each object once: the visual tree and the object tree overlap.
void count(QObject* object, Census& census, QSet<QObject*>& seen) {
    if (seen.contains(object))
        return;
    seen.insert(object);
    ++census.objects;
    const QByteArray type = object->metaObject()->className();
    if (type.startsWith("OpacityMask"))
        ++census.opacityMasks;
    else if (type.startsWith("FastBlur"))
        ++census.blurs;
    else if (type.startsWith("GridItemCard"))
        ++census.cards;
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        ++census.items;
        for (auto* child : item->childItems())
            count(child, census, seen);
    }
    for (auto* child : object->children())
        count(child, census, seen);
}

Census census(QObject* root) {
    Census result;
    QSet<QObject*> seen;
    count(root, result, seen);
    return result;
}

QQuickItem* findCard(QQuickItem* item) {
    if (QByteArray(item->metaObject()->className()).startsWith("GridItemCard"))
        return item;
    for (auto* child : item->childItems()) {
        if (auto* found = findCard(child))
            return found;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("items"), QStringLiteral("Items in the list."),
                      QStringLiteral("n"), QStringLiteral("10000")});
    parser.addOption({QStringLiteral("frames"), QStringLiteral("Frames to scroll."),
                      QStringLiteral("n"), QStringLiteral("600")});
    parser.addOption({QStringLiteral("speed"),
                      QStringLiteral("Scrolling speed in logical pixels a second at 60 Hz."),
                      QStringLiteral("px"), QStringLiteral("6000")});
    parser.addOption({QStringLiteral("quick"), QStringLiteral("150 frames.")});
    parser.process(app);
    const int itemCount = std::max(1, parser.value(QStringLiteral("items")).toInt());
    const int frameCount = parser.isSet(QStringLiteral("quick"))
                               ? 150
                               : std::max(10, parser.value(QStringLiteral("frames")).toInt());
    const double speed = std::max(1.0, parser.value(QStringLiteral("speed")).toDouble());
    const double stepPx = speed / 60.0;

    // Theme and language read the preferences: a throwaway file serves.
    const QTemporaryDir folder;
    CacheHelper::initAt(folder.filePath(QStringLiteral("preferences.json")));

    ItemsListModel model;
    model.setItems(makeItems(itemCount));

    QQuickView view;
    setupQmlEngine(*view.engine());
    view.rootContext()->setContextProperty(QStringLiteral("benchItems"), &model);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 800);
    const QString qmlPath = folder.filePath(QStringLiteral("ScrollBench.qml"));
    QFile qmlFile(qmlPath);
    if (!qmlFile.open(QIODevice::WriteOnly))
        return 1;
    // The library's own grid, four columns as at 1280 wide.
    qmlFile.write(QByteArrayLiteral(R"QML(
import QtQuick
import Brinka.Items
ItemsGrid {
    objectName: "grid"
    model: benchItems
    columns: 4
    cellRatio: 0.85
    padding: 6
}
)QML"));
    qmlFile.close();
    view.setSource(QUrl::fromLocalFile(qmlPath));
    if (view.status() != QQuickView::Ready) {
        for (const auto& error : view.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    view.show();
    auto* grid = view.rootObject();
    // What scrolls: the grid's list of rows.
    auto* flickable = grid->property("flickable").value<QQuickItem*>();
    if (!flickable) {
        std::fprintf(stderr, "library_scroll_bench: the grid has no list of rows\n");
        return 1;
    }

    // The screen as it first shows: one card and all cards.
    Census card;
    Census screen;
    bool counted = false;

    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(frameCount));
    QElapsedTimer clock;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&] {
        if (clock.isValid())
            frames.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock.restart();
        if (!counted) {
            counted = true;
            if (auto* first = findCard(grid))
                card = census(first);
            screen = census(grid);
        }
        if (static_cast<int>(frames.size()) >= frameCount) {
            app.quit();
            return;
        }
        flickable->setProperty("contentY", flickable->property("contentY").toDouble() + stepPx);
        view.update();
    });
    view.update();
    app.exec();

    const double slow = static_cast<double>(
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > kFrameBudgetMs; }));
    printBenchLine("library_scroll", {percentile(frames, 0.95), "ms", 2}, {kFrameBudgetMs, "ms", 1},
                   "≤ 16.7 ms at a 6,000 px/s fling");
    std::printf("library scroll: %d items, %zu frames at %.0f px/s (%.0f px a frame)\n", itemCount,
                frames.size(), speed, stepPx);
    std::printf("  one card: %d items, %d objects, %d OpacityMask, %d FastBlur\n", card.items,
                card.objects, card.opacityMasks, card.blurs);
    std::printf("  the grid as it first shows: %d cards, %d items, %d objects, %d OpacityMask, "
                "%d FastBlur\n",
                screen.cards, screen.items, screen.objects, screen.opacityMasks, screen.blurs);
    std::printf("  frame time ms: median %.2f  p95 %.2f  p99 %.2f  max %.2f\n",
                percentile(frames, 0.5), percentile(frames, 0.95), percentile(frames, 0.99),
                frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()));
    std::printf("  frames over %.1f ms: %.0f (%.1f %%)\n", kFrameBudgetMs, slow,
                frames.empty() ? 0.0 : 100.0 * slow / static_cast<double>(frames.size()));
    return 0;
}
