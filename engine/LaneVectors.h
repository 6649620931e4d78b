#pragma once

#include "engine/StereoPair.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

/** The block loop's vector plumbing: two lanes (one line's left and right) and four lanes (two
    neighbouring lines side by side). Every operation stays lane-wise, so four lanes give what
    two lanes give, bit for bit. */
namespace LaneVectors
{
    using Vector = StereoPair::Vector;
    using LaneMask = decltype (Vector {} < Vector {});

    /** x less `amount` in the lanes that `when` selects; the other lanes keep their exact bits. */
    inline Vector subtractWhere (LaneMask when, Vector x, Vector amount) noexcept
    {
        return x - reinterpret_cast<Vector> (reinterpret_cast<LaneMask> (amount) & when);
    }

    inline Vector broadcast (double value) noexcept { return Vector { value, value }; }

    /** Both lanes rounded to single precision and widened back. */
    inline Vector roundedToFloat (Vector v) noexcept
    {
       #if defined (__SSE2__)
        return _mm_cvtps_pd (_mm_cvtpd_ps (v));
       #else
        return Vector { static_cast<double> (static_cast<float> (v[0])), static_cast<double> (static_cast<float> (v[1])) };
       #endif
    }

    /** Lane-wise maximum in which a NaN candidate leaves the running value as it is. */
    inline Vector maxKeepingOnNaN (Vector candidate, Vector running) noexcept
    {
       #if defined (__SSE2__)
        return _mm_max_pd (candidate, running);
       #else
        return Vector { candidate[0] > running[0] ? candidate[0] : running[0],
                        candidate[1] > running[1] ? candidate[1] : running[1] };
       #endif
    }

    /** |v| per lane: the sign bits cleared. */
    inline Vector magnitude (Vector v) noexcept
    {
        return reinterpret_cast<Vector> (reinterpret_cast<LaneMask> (v) & ~reinterpret_cast<LaneMask> (broadcast (-0.0)));
    }

    /** Offsets of a frame's left lane at trunc(left) and its right lane at trunc(right), in
        doubles from the start of an interleaved buffer, with the truncated positions. */
    struct LaneOffsets
    {
        size_t left, right;
    };

    inline LaneOffsets laneOffsets (Vector positions, Vector* truncated) noexcept
    {
       #if defined (__SSE2__) && defined (__x86_64__)
        const auto whole = _mm_cvttpd_epi32 (positions);

        if (truncated != nullptr)
            *truncated = _mm_cvtepi32_pd (whole);

        const auto offsets = _mm_add_epi32 (_mm_add_epi32 (whole, whole), _mm_set_epi32 (0, 0, 1, 0));
        const auto both = static_cast<uint64_t> (_mm_cvtsi128_si64 (offsets));
        return { static_cast<size_t> (static_cast<uint32_t> (both)), static_cast<size_t> (both >> 32) };
       #else
        const auto left = static_cast<int32_t> (positions[0]), right = static_cast<int32_t> (positions[1]);

        if (truncated != nullptr)
            *truncated = Vector { static_cast<double> (left), static_cast<double> (right) };

        return { 2 * static_cast<size_t> (left), 2 * static_cast<size_t> (right) + 1 };
       #endif
    }

    //==============================================================================
    // Two lines side by side: {left, right} of the first, then of the second.
    using Quad = double __attribute__ ((vector_size (32)));
    using QuadMask = decltype (Quad {} < Quad {});
    using QuadIndices = int32_t __attribute__ ((vector_size (16)));
    using QuadFloats = float __attribute__ ((vector_size (16)));

    // Quads go in and out by reference: a quad returned by value would take a different calling
    // convention in the build with and the build without AVX.
    inline void subtractWhere (Quad& x, const QuadMask& when, const Quad& amount) noexcept
    {
        x -= reinterpret_cast<Quad> (reinterpret_cast<QuadMask> (amount) & when);
    }

    // Built in registers: two narrow stores read back as one wide load would stall the pipeline.
    inline void join (Quad& q, Vector first, Vector second) noexcept
    {
        q = __builtin_shufflevector (first, second, 0, 1, 2, 3);
    }

    // Lane by lane, which the compiler folds into one widening instruction where it has one.
    template <typename FourValues>
    inline void widen (Quad& q, const FourValues& v) noexcept
    {
        q = Quad { static_cast<double> (v[0]), static_cast<double> (v[1]), static_cast<double> (v[2]), static_cast<double> (v[3]) };
    }

    /** True when any lane of the mask is set. Quads only live in the AVX2 loop, which may use
        an AVX instruction; an intrinsic would not inline into this target-neutral helper. */
    inline bool anyLane (const QuadMask& m) noexcept
    {
       #if defined (__GNUC__) && defined (__x86_64__)
        int bits;
        asm ("vmovmskpd %t1, %0" : "=r" (bits) : "x" (m));
        return bits != 0;
       #else
        return (m[0] | m[1] | m[2] | m[3]) != 0;
       #endif
    }

    /** Every lane rounded to single precision and widened back. Quads only live in the AVX2
        loop; the compiler widens the four floats in three steps through the stack otherwise. */
    inline void roundToFloat (Quad& q) noexcept
    {
        const auto rounded = __builtin_convertvector (q, QuadFloats);
       #if defined (__GNUC__) && defined (__x86_64__)
        asm ("vcvtps2pd %1, %t0" : "=x" (q) : "x" (rounded));
       #else
        q = __builtin_convertvector (rounded, Quad);
       #endif
    }

    /** |q| per lane: the sign bits cleared. */
    inline void takeMagnitude (Quad& q) noexcept
    {
        q = reinterpret_cast<Quad> (reinterpret_cast<QuadMask> (q) & ~reinterpret_cast<QuadMask> (Quad { -0.0, -0.0, -0.0, -0.0 }));
    }

    /** Raises each lane of `running` to the candidate's where that is larger. */
    inline void raise (Quad& running, const Quad& candidate) noexcept
    {
        running = candidate > running ? candidate : running;
    }

    inline bool anyLane (const LaneMask& m) noexcept
    {
       #if defined (__SSE2__)
        return _mm_movemask_pd (reinterpret_cast<Vector> (m)) != 0;
       #else
        return (m[0] | m[1]) != 0;
       #endif
    }

    inline Vector firstOf (const Quad& q) noexcept  { return Vector { q[0], q[1] }; }
    inline Vector secondOf (const Quad& q) noexcept { return Vector { q[2], q[3] }; }

    //==============================================================================
    // Eight 32-bit counts (one per line or stage) and four pointers as integers, for the block's
    // per-stretch bookkeeping.
    using Counts = int32_t __attribute__ ((vector_size (32)));
    using FourAddresses = int64_t __attribute__ ((vector_size (32)));

    template <typename Lanes, typename Element>
    inline void loadLanes (Lanes& v, const Element* first) noexcept    { std::memcpy (&v, first, sizeof (v)); }

    template <typename Lanes, typename Element>
    inline void storeLanes (Element* first, const Lanes& v) noexcept   { std::memcpy (first, &v, sizeof (v)); }

    inline void minimum (Counts& a, const Counts& b) noexcept { a = b < a ? b : a; }

    /** The smallest of the eight counts. */
    inline int32_t smallest (Counts v) noexcept
    {
        minimum (v, __builtin_shuffle (v, Counts { 4, 5, 6, 7, 0, 1, 2, 3 }));
        minimum (v, __builtin_shuffle (v, Counts { 2, 3, 0, 1, 6, 7, 4, 5 }));
        minimum (v, __builtin_shuffle (v, Counts { 1, 0, 3, 2, 5, 4, 7, 6 }));
        return v[0];
    }

    /** One bit per count of a mask (bit l for count l). The wide form is for the AVX2 loop only,
        where an AVX instruction may run. */
    template <bool wide>
    inline uint32_t laneBits (const Counts& mask) noexcept
    {
       #if defined (__GNUC__) && defined (__x86_64__)
        if constexpr (wide)
        {
            uint32_t bits;
            asm ("vmovmskps %t1, %0" : "=r" (bits) : "x" (mask));
            return bits;
        }
        else
        {
            __m128 halves[2];
            std::memcpy (halves, &mask, sizeof (halves));
            return static_cast<uint32_t> (_mm_movemask_ps (halves[0]) | (_mm_movemask_ps (halves[1]) << 4));
        }
       #else
        uint32_t bits = 0;

        for (int l = 0; l < 8; ++l)
            bits |= static_cast<uint32_t> (mask[l] & 1) << l;

        return bits;
       #endif
    }

    inline void loadQuad (Quad& q, const Vector* firstOfTwo) noexcept    { std::memcpy (&q, firstOfTwo, sizeof (q)); }
    inline void storeQuad (Vector* firstOfTwo, const Quad& q) noexcept   { std::memcpy (firstOfTwo, &q, sizeof (q)); }
}
