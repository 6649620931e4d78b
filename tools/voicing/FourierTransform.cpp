/*
 * Implements an iterative radix-2 FFT and a convolution of two real signals at once built on it.
 * transform reorders its input by bit reversal, then runs butterfly passes using twiddles cached
 * per thread. convolvePair packs the two signals into one complex transform, multiplies it by the
 * kernel's spectrum and transforms back.
 */
#include "tools/voicing/FourierTransform.h"

#include <algorithm>
#include <map>
#include <utility>

void FourierTransform::transform (std::vector<std::complex<double>>& x, bool inverse)
{
    constexpr double pi = 3.141592653589793238462643383279502884;
    const auto n = x.size();

    // This is the bit-reversal permutation, with j tracking i's reversed index: for n = 8, index 1
    // swaps with 4 and 3 with 6.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (x[i], x[j]);
    }

    // The twiddles of each size and direction, worked out once a thread.
    thread_local std::map<std::pair<size_t, bool>, std::vector<std::complex<double>>> cache;
    auto& twiddles = cache[{ n, inverse }];

    // A new cache entry is empty and so gets filled here; for n = 1 the table stays empty and no
    // pass runs.
    if (twiddles.size() != n / 2)
    {
        twiddles.resize (n / 2);

        for (size_t k = 0; k < n / 2; ++k)
            twiddles[k] = std::polar (1.0, (inverse ? 2.0 : -2.0) * pi * static_cast<double> (k) / static_cast<double> (n));
    }

    for (size_t length = 2, stride = n / 2; length <= n; length <<= 1, stride >>= 1)
    {
        for (size_t start = 0; start < n; start += length)
        {
            for (size_t k = 0; k < length / 2; ++k)
            {
                // The twiddle index steps by stride, so twiddles[k * stride] is the root for the
                // current length: with n = 8 and length 4, k = 1 uses twiddles[2].
                const auto a = x[start + k], b = x[start + k + length / 2] * twiddles[k * stride];
                x[start + k] = a + b;
                x[start + k + length / 2] = a - b;
            }
        }
    }
}

size_t FourierTransform::nextPowerOfTwo (size_t n)
{
    size_t p = 1;

    // The result is 1 for n = 0.
    while (p < n)
        p <<= 1;

    return p;
}

std::vector<std::complex<double>> FourierTransform::convolvePair (const std::vector<double>& left, const std::vector<double>& right,
                                                                  const std::vector<double>& kernel, size_t length)
{
    // The size leaves room for the whole linear convolution, so no circular wrap reaches the first
    // length outputs. For example, length 1000 and a 300-tap kernel give 1300, padded to 2048.
    const auto size = nextPowerOfTwo (length + std::min (kernel.size(), length));
    std::vector<std::complex<double>> x (size), y (size);

    // Inputs shorter than length are left zero-padded.
    for (size_t i = 0; i < std::min ({ length, left.size(), right.size() }); ++i)
        x[i] = { left[i], right[i] };

    std::copy (kernel.begin(), kernel.begin() + static_cast<std::ptrdiff_t> (std::min (kernel.size(), length)), y.begin());
    transform (x, false);
    transform (y, false);

    // A real kernel's spectrum scales the real and imaginary signals' spectra alike.
    for (size_t k = 0; k < size; ++k)
        x[k] *= y[k];

    transform (x, true);
    x.resize (length);

    // This supplies the 1/n that the inverse transform leaves out.
    for (auto& v : x)
        v /= static_cast<double> (size);

    return x;
}
