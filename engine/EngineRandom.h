#pragma once

#include <array>
#include <cstdint>
#include <cstddef>

/** The engine's reproducible pseudo-random generator: the fractional part of the squared
    state, the state then that value plus 19. Constant-evaluable, so that what the engine draws
    at construction (the line order) is also known to the compiler. */
namespace EngineRandom
{
    constexpr double seed = 19.19191919191919;

    constexpr double next (double& state) noexcept
    {
        const double t = state * state;
        const double r = t - static_cast<double> (static_cast<int32_t> (t));
        state = r + 19.0;
        return r;
    }

    constexpr double reseeded (int stepsToDiscard) noexcept
    {
        double state = seed;

        for (int i = 0; i < stepsToDiscard; ++i)
            next (state);

        return state;
    }

    /** The permutation of the lines that the engine draws at construction: matrix input j
        takes the output of line lineOrder()[j]. */
    template <int numLines>
    constexpr std::array<int, numLines> lineOrder() noexcept
    {
        std::array<int, numLines> order {};
        double state = reseeded (1916);

        for (int i = 0; i < numLines; ++i)
            order[static_cast<size_t> (i)] = numLines - 1 - i;

        for (int i = 0; i < numLines; ++i)
        {
            const auto j = static_cast<int> (static_cast<double> (numLines) * next (state));
            const auto held = order[static_cast<size_t> (i)];
            order[static_cast<size_t> (i)] = order[static_cast<size_t> (j)];
            order[static_cast<size_t> (j)] = held;
        }

        return order;
    }
}
