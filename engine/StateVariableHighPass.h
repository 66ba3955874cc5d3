#pragma once
#include "TwoStateGroups.h"

// One step of the SC HPF: a state-variable high-pass with trapezoidal integration.
struct StateVariableStep
{
    static constexpr double k = 1.41421356237;   // Butterworth damping, Q ~ 0.7071
    double a1 = 0, a2 = 0, a3 = 0;

    // T is double, or a vector of doubles (one channel per lane, the same operations).
    template <class T>
    T step(T x, T& ic1, T& ic2) const noexcept
    {
        const T d = x - ic2;
        const T bp = a1 * ic1 + a2 * d;
        const T lp = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0 * bp - ic1;
        ic2 = 2.0 * lp - ic2;
        return x - k * bp - lp;
    }
};

// The SC HPF, four samples per group (TwoStateGroups.h).
class StateVariableHighPass : public TwoStateGroups<StateVariableStep>
{
public:
    // g = tan(pi f / rate). Rebase every stream first.
    void design(double g) noexcept
    {
        StateVariableStep s;
        s.a1 = 1.0 / (1.0 + g * (g + StateVariableStep::k));
        s.a2 = g * s.a1;
        s.a3 = g * s.a2;
        setSection(s);
    }
};
