/*
 * Wraps a two-double compiler vector so that a stereo sample's left and right lanes (0 and 1) are
 * added, subtracted and scaled together, while the accessors and set reach single lanes.
 */
#pragma once

/** Two doubles, left lane first, in one 16-byte vector: every operation is lane-wise and
    compiles to a single two-lane instruction. */
struct alignas (16) StereoPair
{
    using Vector = double __attribute__ ((vector_size (16)));

    Vector v;

    constexpr StereoPair() noexcept : v { 0.0, 0.0 } {}
    constexpr StereoPair (double left, double right) noexcept : v { left, right } {}
    /* Explicit, so a plain double never turns into a pair by itself; StereoPair (0.5) gives {0.5,
       0.5}. */
    constexpr explicit StereoPair (double both) noexcept : v { both, both } {}
    constexpr StereoPair (Vector vector) noexcept : v (vector) {}

    double left() const noexcept    { return v[0]; }
    double right() const noexcept   { return v[1]; }
    /* lane must be 0 (left) or 1 (right); nothing here checks it. */
    double operator[] (int lane) const noexcept { return v[lane]; }
    void set (int lane, double value) noexcept  { v[lane] = value; }

    /* Exchanges the lanes: {1, 2} becomes {2, 1}. */
    StereoPair swapped() const noexcept { return Vector { v[1], v[0] }; }

    StereoPair operator+ (StereoPair o) const noexcept { return v + o.v; }
    StereoPair operator- (StereoPair o) const noexcept { return v - o.v; }
    StereoPair operator* (StereoPair o) const noexcept { return v * o.v; }
    /* The scalar goes to both lanes: {1, 2} * 3 gives {3, 6}. */
    StereoPair operator* (double s) const noexcept     { return v * Vector { s, s }; }

    StereoPair& operator+= (StereoPair o) noexcept { v += o.v; return *this; }
    StereoPair& operator-= (StereoPair o) noexcept { v -= o.v; return *this; }

    /* Compared lane by lane, because == on the vector type gives a per-lane mask, not a bool; a
       NaN lane makes the pairs unequal. */
    bool operator== (StereoPair o) const noexcept { return v[0] == o.v[0] && v[1] == o.v[1]; }
    bool operator!= (StereoPair o) const noexcept { return ! operator== (o); }
};

static_assert (sizeof (StereoPair) == 16 && alignof (StereoPair) == 16);
