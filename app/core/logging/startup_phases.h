#pragma once

#include <functional>

namespace brinka {

// Named moments of the app's start (the environment read, the services
// wired, the shell built, the library's first page in hand, ...), told to
// one observer when one is set: the open benchmark prints them as the
// phases of the open. Without an observer a mark costs a null check.
using StartupPhaseObserver = std::function<void(const char* phase)>;

void setStartupPhaseObserver(StartupPhaseObserver observer);
// Tells the observer, on the calling thread; each phase is told once.
void markStartupPhase(const char* phase);

} // namespace brinka
