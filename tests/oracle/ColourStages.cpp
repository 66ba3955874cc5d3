#include "ColourStages.h"
#include <cmath>

// Reference copy of the straightforward engine, kept to check the fast one against.
namespace oracle
{

void ColourStages::prepare(double oversampledRate) noexcept
{
    r = 1.0 - 18.84955592153876 / oversampledRate;               // 2 pi 3 Hz
    c100 = 1.0 - std::exp(-628.3185307179587 / oversampledRate);  // 2 pi 100 Hz
}

void ColourStages::reset() noexcept
{
    for (Channel& c : channels)
        c = Channel {};
}

double ColourStages::inputStage(int channel, double u, const Frame& f) noexcept
{
    Channel& c = channels[channel];
    double s = f.calScale * u;
    if (f.driveAmount > 0.0)
        s = s + f.driveAmount * (valveShape(s, f.inputValveGain, f.tanhBias, f.valveBias, f.slopeAtBias) - s);
    return c.in.process(s, r);
}

double ColourStages::outputStage(int channel, double a, double g, double oneMinusGain, const Frame& f) noexcept
{
    Channel& c = channels[channel];

    // The compression valve is driven harder the more gain reduction there is.
    const double vm = oneMinusGain * f.compressionDrive;
    if (vm > 1e-4)
    {
        const double bias = vm * f.compressionBias;
        const double tb = std::tanh(bias);
        a = valveShape(a, vm, tb, bias, 1.0 - tb * tb);
    }
    a = a * g;

    if (f.driveAmount > 0.0)
    {
        double t = a;
        if (f.transformerDrive > 1e-4)
        {
            c.lp += (a - c.lp) * c100;
            t = std::tanh(c.lp * f.transformerDrive) / f.transformerDrive + (a - c.lp);
        }
        // Blended against the signal before the transformer, so both fade out together.
        a = a + f.driveAmount * (valveShape(t, f.outputValveGain, f.tanhBias, f.valveBias, f.slopeAtBias) - a);
    }
    else
    {
        c.lp += (a - c.lp) * c100;   // keep the transformer's state current while CLEAN
    }
    return c.out.process(a, r);
}
} // namespace oracle
