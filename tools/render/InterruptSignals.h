#pragma once

/** While one exists, SIGINT, SIGTERM and SIGHUP only record that they came, so that a render can
    stop between two blocks, remove its temporary file and then end as the signal would have
    ended it. A second signal of the same kind ends the process at once; a signal that the tool
    was started with ignored stays ignored. */
class InterruptSignals
{
public:
    InterruptSignals();
    ~InterruptSignals();

    InterruptSignals (const InterruptSignals&) = delete;
    InterruptSignals& operator= (const InterruptSignals&) = delete;

    /** The signal that came, or 0. */
    static int getCaughtSignal() noexcept;

    /** Ends the process as the signal would have without a handler, so that the shell sees it
        (status 128 + the signal's number). */
    [[noreturn]] static void endProcess (int signalNumber);
};
