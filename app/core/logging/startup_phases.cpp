/*
 * Passes each startup phase to the current observer at most once; one mutex guards both the
 * observer and the set of phases already told, which starts afresh with a new observer.
 */
#include "core/logging/startup_phases.h"

#include <QSet>
#include <QString>
#include <mutex>

namespace brinka {

namespace {
std::mutex g_mutex;
StartupPhaseObserver g_observer;
QSet<QString> g_told;
} // namespace

void setStartupPhaseObserver(StartupPhaseObserver observer) {
    const std::lock_guard lock(g_mutex);
    g_observer = std::move(observer);
    g_told.clear();
}

void markStartupPhase(const char* phase) {
    StartupPhaseObserver observer;
    {
        const std::lock_guard lock(g_mutex);
        if (!g_observer || !phase || g_told.contains(QString::fromLatin1(phase)))
            return;
        g_told.insert(QString::fromLatin1(phase));
        observer = g_observer;
    }
    // Runs on a copy outside the lock, so an observer may mark another phase without deadlocking.
    observer(phase);
}

} // namespace brinka
