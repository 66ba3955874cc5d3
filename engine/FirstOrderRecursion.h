#pragma once
#include <cmath>

// y[j] = u(c, j) + pole * y[j - 1] for D channels side by side, four samples per step.
//
// Filters like the DC blockers are a chain of dependent multiply-adds: sample by sample the
// CPU waits on each one. Over four samples the outputs are partial sums of the inputs (which
// do not depend on the previous output) plus pole, pole^2, pole^3 and pole^4 times the
// output before the group, so the dependent chain shrinks to one multiply-add per four
// samples. The terms are summed in a different order than sample by sample: the same result
// within a few ulps.
//
// The groups of four are counted along the whole stream, not from the start of each run: a
// run that ends inside a group leaves the group's partial sum in the stream, and the next run
// finishes it with the same operations. So the output does not depend on where runs begin,
// however the host splits its blocks.
struct RecursionStream
{
    double start = 0.0;     // output before the current group
    double partial = 0.0;   // the current group's input partial sum
    double last = 0.0;      // the latest output
    int phase = 0;          // samples of the current group already taken

    // Restarts the grouping at output y (after a stretch stepped some other way).
    void restartAt(double y) noexcept { *this = RecursionStream { y, 0.0, y, 0 }; }

    // At rest: how much the stream still holds, and emptying it in place in its grouping.
    // (The partial sum means something only inside a group: at a group's start it is stale.)
    double heldMagnitude() const noexcept
    {
        return std::abs(start) + std::abs(last) + (phase != 0 ? std::abs(partial) : 0.0);
    }
    void clearKeepingPhase() noexcept { start = partial = last = 0.0; }
    // n samples of silence through an empty stream: only the grouping moves on.
    void passSilence(int n) noexcept { phase = (phase + n) & 3; }
};

struct RecursionPowers
{
    double p[4];   // pole, pole^2, pole^3, pole^4
    explicit RecursionPowers(double pole) noexcept
    {
        p[0] = pole;
        p[1] = pole * pole;
        p[2] = p[1] * pole;
        p[3] = p[1] * p[1];
    }
};

// One sample, with exactly the operations of the four-sample step at this position.
inline double recursionStep(RecursionStream& s, double x, const RecursionPowers& powers) noexcept
{
    s.partial = s.phase == 0 ? x : x + powers.p[0] * s.partial;
    const double y = s.partial + powers.p[s.phase] * s.start;
    if (++s.phase == 4)
    {
        s.phase = 0;
        s.start = y;
    }
    s.last = y;
    return y;
}

// The input is a function of channel and sample, so that a filter can form its driving term
// (an input difference, a scaled square) inside the step instead of in a pass of its own.
template <int D, class Input>
inline void firstOrderRecursionOf(Input u, int n, double pole, RecursionStream* const* stream,
                                  double* const* y) noexcept
{
    if constexpr (D > 1)
        for (int c = 1; c < D; ++c)
            if (stream[c]->phase != stream[0]->phase)
            {
                // Channels out of step (one ran alone for a while): each on its own.
                for (int k = 0; k < D; ++k)
                    firstOrderRecursionOf<1>([&u, k](int, int j) { return u(k, j); }, n, pole, stream + k, y + k);
                return;
            }

    const RecursionPowers powers(pole);
    const double pole2 = powers.p[1], pole3 = powers.p[2], pole4 = powers.p[3];
    int j = 0;
    for (; j < n && stream[0]->phase != 0; ++j)   // finish the group a previous run began
        for (int c = 0; c < D; ++c)
            y[c][j] = recursionStep(*stream[c], u(c, j), powers);

    double s[D];
    for (int c = 0; c < D; ++c)
        s[c] = stream[c]->start;
    const int groupsBegin = j, groupsEnd = j + (n - j) / 4 * 4;
    if constexpr (D == 2)
    {
        // Two channels: one in each lane of a pair, the same operations on both at once.
        typedef double Pair __attribute__((vector_size(16)));
        const Pair p1 = { pole, pole }, p2 = { pole2, pole2 }, p3 = { pole3, pole3 }, p4 = { pole4, pole4 };
        Pair previous = { s[0], s[1] };
        for (; j < groupsEnd; j += 4)
        {
            const Pair x0 = { u(0, j), u(1, j) }, x1 = { u(0, j + 1), u(1, j + 1) };
            const Pair x2 = { u(0, j + 2), u(1, j + 2) }, x3 = { u(0, j + 3), u(1, j + 3) };
            const Pair t1 = x1 + p1 * x0;
            const Pair t2 = x2 + p1 * t1;
            const Pair t3 = x3 + p1 * t2;
            const Pair o0 = x0 + p1 * previous, o1 = t1 + p2 * previous, o2 = t2 + p3 * previous;
            previous = t3 + p4 * previous;
            y[0][j] = o0[0], y[0][j + 1] = o1[0], y[0][j + 2] = o2[0], y[0][j + 3] = previous[0];
            y[1][j] = o0[1], y[1][j + 1] = o1[1], y[1][j + 2] = o2[1], y[1][j + 3] = previous[1];
        }
        s[0] = previous[0];
        s[1] = previous[1];
    }
    else
    {
        for (; j < groupsEnd; j += 4)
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
    }
    if (groupsEnd > groupsBegin)
        for (int c = 0; c < D; ++c)
        {
            stream[c]->start = s[c];
            stream[c]->last = s[c];
        }

    for (; j < n; ++j)   // begin the next group; a later run finishes it
        for (int c = 0; c < D; ++c)
            y[c][j] = recursionStep(*stream[c], u(c, j), powers);
}

// The same over stored inputs u[c][j], starting a fresh grouping at y[-1] = state[c];
// state[c] holds y[n - 1] on return.
template <int D>
inline void firstOrderRecursion(const double* const* u, int n, double pole, double* state, double* const* y) noexcept
{
    RecursionStream streams[D];
    RecursionStream* pointers[D];
    for (int c = 0; c < D; ++c)
    {
        streams[c].restartAt(state[c]);
        pointers[c] = &streams[c];
    }
    firstOrderRecursionOf<D>([u](int c, int j) { return u[c][j]; }, n, pole, pointers, y);
    for (int c = 0; c < D; ++c)
        state[c] = streams[c].last;
}
