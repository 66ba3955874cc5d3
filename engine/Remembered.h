#pragma once
#include <cstdint>
#include <cstring>

// The last argument and result of a pure function of one double. Sub-block after sub-block
// the engine asks for the same values (the same length at the same rate, a gain that has
// settled): an exact repeat then costs a comparison instead of a call into the maths
// library, and gives the very same number. Arguments are compared bit for bit, so even
// 0 and -0 count as different.
class Remembered
{
public:
    template <class F>
    double of(double argument, F f) noexcept
    {
        uint64_t bits;
        std::memcpy(&bits, &argument, sizeof bits);
        if (! known || bits != lastBits)
        {
            known = true;
            lastBits = bits;
            value = f(argument);
        }
        return value;
    }

private:
    bool known = false;
    uint64_t lastBits = 0;
    double value = 0.0;
};
