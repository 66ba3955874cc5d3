#pragma once
#include <cmath>

// A linear filter with two states, stepped four samples per group so that its dependent
// chain is short.
//
// Sample by sample such a filter is a chain of dependent multiply-adds through its states.
// Being linear, over a group of four samples every output is the response to the group's
// inputs from an empty state (which does not depend on the previous group) plus fixed
// multiples of the state at the start of the group, and the state is carried from group to
// group by one 2 x 2 product. Groups are counted along the whole stream, so the output does
// not depend on where the host's blocks begin. The sums are in a different order than sample
// by sample: the same result within a few ulps.
//
// Section provides T step(T x, T& s1, T& s2) const: one plain step, for T = double and for a
// pair of doubles (two channels, one per lane).
template <class Section>
class TwoStateGroups
{
public:
    struct Stream
    {
        double s1 = 0, s2 = 0;   // states at the start of the current group
        double z1 = 0, z2 = 0;   // the current group's response from an empty state
        int phase = 0;           // samples of the current group already taken

        bool empty() const noexcept { return s1 == 0.0 && s2 == 0.0 && z1 == 0.0 && z2 == 0.0; }
        // At rest: what the stream still holds, and emptying it in place in its grouping.
        double heldMagnitude() const noexcept { return std::abs(s1) + std::abs(s2) + std::abs(z1) + std::abs(z2); }
        void clearKeepingPhase() noexcept { s1 = s2 = z1 = z2 = 0.0; }
        void passSilence(int n) noexcept { phase = (phase + n) & 3; }
    };

    // Call rebase on every stream first: a stream's state is kept across a change of
    // section as the plain states.
    void setSection(const Section& s) noexcept
    {
        section = s;
        // The response from a unit state with no input gives the group's fixed multiples.
        for (int column = 0; column < 2; ++column)
        {
            double u1 = column == 0 ? 1.0 : 0.0, u2 = column == 1 ? 1.0 : 0.0;
            for (int i = 0; i < 4; ++i)
            {
                fromStart[i][column] = section.step(0.0, u1, u2);
                power[i + 1][0][column] = u1;
                power[i + 1][1][column] = u2;
            }
        }
    }
    const Section& plain() const noexcept { return section; }

    // Folds a group under way into the plain states.
    void rebase(Stream& s) const noexcept
    {
        const double (&p)[2][2] = power[s.phase];
        const double i1 = s.z1 + (p[0][0] * s.s1 + p[0][1] * s.s2);
        const double i2 = s.z2 + (p[1][0] * s.s1 + p[1][1] * s.s2);
        s = Stream { i1, i2, 0.0, 0.0, 0 };
    }

    double step(Stream& s, double x) const noexcept
    {
        const double free = section.step(x, s.z1, s.z2);
        const int i = s.phase;
        const double y = free + (fromStart[i][0] * s.s1 + fromStart[i][1] * s.s2);
        if (++s.phase == 4)
        {
            const double (&p)[2][2] = power[4];
            const double n1 = s.z1 + (p[0][0] * s.s1 + p[0][1] * s.s2);
            const double n2 = s.z2 + (p[1][0] * s.s1 + p[1][1] * s.s2);
            s = Stream { n1, n2, 0.0, 0.0, 0 };
        }
        return y;
    }

    // n samples of D channels side by side (y may be x): whole groups as straight-line code
    // (the same operations as step), the ends of the run through step.
    template <int D>
    void run(Stream* const* streams, const double* const* x, int n, double* const* y) const noexcept
    {
        if constexpr (D > 1)
            for (int c = 1; c < D; ++c)
                if (streams[c]->phase != streams[0]->phase)
                {
                    for (int k = 0; k < D; ++k)   // channels out of step: each on its own
                        run<1>(streams + k, x + k, n, y + k);
                    return;
                }
        Stream s[D];
        for (int c = 0; c < D; ++c)
            s[c] = *streams[c];
        int j = 0;
        for (; j < n && s[0].phase != 0; ++j)
            for (int c = 0; c < D; ++c)
                y[c][j] = step(s[c], x[c][j]);
        const double (&p)[2][2] = power[4];
        if constexpr (D == 2)
        {
            // Both channels in the two lanes of a vector pair: the same operations on each.
            typedef double Pair __attribute__((vector_size(16)));
            Pair s1 = { s[0].s1, s[1].s1 }, s2 = { s[0].s2, s[1].s2 };
            for (; j + 4 <= n; j += 4)
            {
                Pair z1 = { 0.0, 0.0 }, z2 = { 0.0, 0.0 };
                for (int i = 0; i < 4; ++i)
                {
                    const Pair in = { x[0][j + i], x[1][j + i] };
                    const Pair free = section.step(in, z1, z2);
                    const Pair out = free + (fromStart[i][0] * s1 + fromStart[i][1] * s2);
                    y[0][j + i] = out[0];
                    y[1][j + i] = out[1];
                }
                const Pair n1 = z1 + (p[0][0] * s1 + p[0][1] * s2);
                const Pair n2 = z2 + (p[1][0] * s1 + p[1][1] * s2);
                s1 = n1;
                s2 = n2;
            }
            for (int c = 0; c < 2; ++c)
            {
                s[c].s1 = s1[c];
                s[c].s2 = s2[c];
            }
        }
        else
        {
            for (; j + 4 <= n; j += 4)
                for (int c = 0; c < D; ++c)
                {
                    double z1 = 0.0, z2 = 0.0;
                    const double s1 = s[c].s1, s2 = s[c].s2;
                    for (int i = 0; i < 4; ++i)
                    {
                        const double free = section.step(x[c][j + i], z1, z2);
                        y[c][j + i] = free + (fromStart[i][0] * s1 + fromStart[i][1] * s2);
                    }
                    s[c].s1 = z1 + (p[0][0] * s1 + p[0][1] * s2);
                    s[c].s2 = z2 + (p[1][0] * s1 + p[1][1] * s2);
                }
        }
        for (; j < n; ++j)
            for (int c = 0; c < D; ++c)
                y[c][j] = step(s[c], x[c][j]);
        for (int c = 0; c < D; ++c)
            *streams[c] = s[c];
    }

private:
    Section section {};
    double fromStart[4][2] = {};   // output of sample i of a group per unit of each start state
    double power[5][2][2] = { { { 1, 0 }, { 0, 1 } } };   // the step's state matrix to the power i
};
