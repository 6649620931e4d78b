/*
 * Retargets a line's read heads and resets it, placing the head directly when unprimed, jumping
 * via a transition when idle, else queuing.
 */
#include "engine/ReverbLine.h"

void ReverbLine::setDelayLength (StereoPair frames) noexcept
{
    delayLength = frames;
    // E.g. write index 10, delay 30, buffer 100 wraps to read position 80.
    const auto target = wrapPair (StereoPair (static_cast<double> (writeIndex)) - frames,
                                  static_cast<double> (bufferLength));

    if (transition < 0.0)
    {
        readPosition = target;
        transition = 0.0;
    }
    else if (transition == 0.0)
    {
        jumpPosition = target;
        transition = 1.0;
    }
    else
    {
        // Mid-transition requests are queued; the latest overwrites earlier ones.
        pendingLength = frames;
        pendingFlag = true;
    }
}

void ReverbLine::clear() noexcept
{
    buffer.fillWith (0);
    output = {};
    transition = -1.0;
    lowDampState = {};
    highDampState = {};
}

double ReverbLine::wrapFar (double x, double length) noexcept
{
    if (! (length > 0.0))
        return 0.0;

    x = std::fmod (x, length);

    if (x < 0.0)
        x += length;

    // Rounding can land exactly on length (or x was NaN); both fold to the start.
    return (x >= 0.0 && x < length) ? x : 0.0;
}
