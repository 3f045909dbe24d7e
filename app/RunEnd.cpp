#include "app/RunEnd.h"

#include <signal.h>

#include <ostream>

#include "engine/core/World.h"

namespace hs::app {

namespace {

volatile sig_atomic_t stopSignal = 0;

extern "C" void NoteStop(int sig) {
    if (stopSignal != 0) {
        // Asked twice: no more waiting for the frame to end.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    stopSignal = sig;
}

} // namespace

void CatchStopSignals() {
#if !defined(__EMSCRIPTEN__)
    struct sigaction a {};
    a.sa_handler = NoteStop;
    sigemptyset(&a.sa_mask);
    // The libraries' threads may take the signal inside a call of theirs: it carries on.
    a.sa_flags = SA_RESTART;
    sigaction(SIGINT, &a, nullptr);
    sigaction(SIGTERM, &a, nullptr);
#endif
}

int StopSignal() { return stopSignal; }

bool RunMustEnd(const World& world) { return stopSignal != 0 || !world.FatalProblem().empty(); }

int StoppedStatus(std::ostream& err) {
    int sig = stopSignal;
    err << "hideseek: stopped by " << (sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "a signal") << "\n";
    return 128 + sig;
}

int EndedRunStatus(const World& world, std::ostream& err) {
    if (stopSignal != 0) return StoppedStatus(err);
    err << "hideseek: " << world.FatalProblem() << "\n";
    return 2;
}

} // namespace hs::app
