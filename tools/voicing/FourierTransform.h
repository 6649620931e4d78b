#pragma once

#include <complex>
#include <vector>

/** The radix-2 FFT the voicing measures share. */
class FourierTransform
{
public:
    /** In place, over a power-of-two number of points; the inverse leaves out the 1/n. */
    static void transform (std::vector<std::complex<double>>& x, bool inverse);

    static size_t nextPowerOfTwo (size_t n);

    /** The first `length` values of left and of right, each convolved with the kernel, as the
        real and the imaginary parts (the two ride one transform). */
    static std::vector<std::complex<double>> convolvePair (const std::vector<double>& left, const std::vector<double>& right,
                                                           const std::vector<double>& kernel, size_t length);
};
