#pragma once
#include <cmath>

// The amplitude of one DFT bin of a stretch of n samples (Goertzel's recursion): for a tone
// whose whole periods fill the stretch, its peak amplitude, with no window and no leakage.
inline double binAmplitude (const float* x, int n, int bin)
{
    const double w = 2.0 * 3.14159265358979323846 * bin / n, k = 2.0 * std::cos (w);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i)
    {
        const double s = x[i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double re = s1 - s2 * std::cos (w), im = s2 * std::sin (w);
    return 2.0 * std::sqrt (re * re + im * im) / n;
}
