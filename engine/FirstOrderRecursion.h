#pragma once

// y[j] = u(c, j) + pole * y[j - 1] for D channels side by side, four samples per step.
//
// Filters like the DC blockers are a chain of dependent multiply-adds: sample by sample the
// CPU waits on each one. Over four samples the outputs are partial sums of the inputs (which
// do not depend on the previous output) plus pole, pole^2, pole^3 and pole^4 times the
// previous output, so the dependent chain shrinks to one multiply-add per four samples. The
// terms are summed in a different order than sample by sample: the same result within a few
// ulps. state[c] holds y[-1] on entry and y[n - 1] on return.
//
// The input is a function of channel and sample, so that a filter can form its driving term
// (an input difference, a scaled square) inside the step instead of in a pass of its own.
template <int D, class Input>
inline void firstOrderRecursionOf(Input u, int n, double pole, double* state, double* const* y) noexcept
{
    const double pole2 = pole * pole, pole3 = pole2 * pole, pole4 = pole2 * pole2;
    double s[D];
    for (int c = 0; c < D; ++c)
        s[c] = state[c];
    int j = 0;
    for (; j + 4 <= n; j += 4)
        for (int c = 0; c < D; ++c)
        {
            const double x0 = u(c, j), x1 = u(c, j + 1), x2 = u(c, j + 2), x3 = u(c, j + 3);
            const double t1 = x1 + pole * x0;
            const double t2 = x2 + pole * t1;
            const double t3 = x3 + pole * t2;
            const double previous = s[c];
            double* out = y[c] + j;
            out[0] = x0 + pole * previous;
            out[1] = t1 + pole2 * previous;
            out[2] = t2 + pole3 * previous;
            s[c] = t3 + pole4 * previous;
            out[3] = s[c];
        }
    for (; j < n; ++j)
        for (int c = 0; c < D; ++c)
        {
            s[c] = u(c, j) + pole * s[c];
            y[c][j] = s[c];
        }
    for (int c = 0; c < D; ++c)
        state[c] = s[c];
}

// The same over stored inputs u[c][j].
template <int D>
inline void firstOrderRecursion(const double* const* u, int n, double pole, double* state, double* const* y) noexcept
{
    firstOrderRecursionOf<D>([u](int c, int j) { return u[c][j]; }, n, pole, state, y);
}
