/*
 * While an InterruptSignals exists, SIGINT, SIGTERM and SIGHUP run a handler that only records the
 * signal. The actions that were in place before are kept so that the destructor can restore them.
 * All of this state is at file level and shared by every instance.
 */
#include "tools/render/InterruptSignals.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <pthread.h>
#include <signal.h>

namespace
{
    // The handler runs on whichever thread the signal reaches, and does nothing but store.
    std::atomic<int> caughtSignal { 0 };
    static_assert (std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

    constexpr int handledSignals[] { SIGINT, SIGTERM, SIGHUP };
    constexpr int numHandledSignals = static_cast<int> (std::size (handledSignals));

    struct sigaction previousActions[numHandledSignals];
    bool installed[numHandledSignals] {};

    extern "C" void recordSignal (int signalNumber)
    {
        caughtSignal.store (signalNumber);
    }
}

InterruptSignals::InterruptSignals()
{
    // Clears any signal left from an earlier instance, so getCaughtSignal reports only what came
    // during this one.
    caughtSignal.store (0);

    for (int i = 0; i < numHandledSignals; ++i)
    {
        // A signal whose action cannot be read, or that is already ignored, stays untouched and
        // unmarked.
        if (sigaction (handledSignals[i], nullptr, &previousActions[i]) != 0 || previousActions[i].sa_handler == SIG_IGN)
            continue;

        struct sigaction action {};
        action.sa_handler = recordSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESETHAND;   // a second signal finds the default action
        installed[i] = sigaction (handledSignals[i], &action, nullptr) == 0;
    }
}

InterruptSignals::~InterruptSignals()
{
    for (int i = 0; i < numHandledSignals; ++i)
        if (installed[i])
            sigaction (handledSignals[i], &previousActions[i], nullptr);

    std::fill (std::begin (installed), std::end (installed), false);
}

int InterruptSignals::getCaughtSignal() noexcept
{
    return caughtSignal.load();
}

void InterruptSignals::endProcess (int signalNumber)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset (&action.sa_mask);
    sigaction (signalNumber, &action, nullptr);

    sigset_t signals;
    sigemptyset (&signals);
    sigaddset (&signals, signalNumber);
    pthread_sigmask (SIG_UNBLOCK, &signals, nullptr);

    // raise ends the process if the signal's default action does so; otherwise _Exit gives the
    // shell 128 plus the number, such as 130 for SIGINT.
    raise (signalNumber);
    std::_Exit (128 + signalNumber);
}
