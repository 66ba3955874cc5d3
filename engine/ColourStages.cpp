#include "ColourStages.h"
#include "VectorMath.h"
#include <cmath>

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

void ColourStages::inputBlock(int channel, const double* u, int n, const Track& t, double* a) noexcept
{
    double s[kMaxLength];
    bool driven = false;
    for (int j = 0; j < n; ++j)
    {
        s[j] = t.calScale[j] * u[j];
        driven |= t.driveAmount[j] > 0.0;
    }
    if (driven)   // CLEAN bypasses the input valve
    {
        const vmath::Kernels::Valve valve { t.inputValveGain, t.valveBias, t.tanhBias, t.slopeAtBias, t.driveAmount };
        vmath::kernels().valveBlend(s, s, valve, n, s);
    }
    DcBlocker& dc = channels[channel].in;
    for (int j = 0; j < n; ++j)
        a[j] = dc.process(s[j], r);
}

void ColourStages::outputBlock(int channel, const double* a, const double* gain, const double* oneMinusGain, int n,
                               const Track& t, double* y) noexcept
{
    Channel& c = channels[channel];
    double v[kMaxLength];
    // The compression valve is driven harder the more gain reduction there is; with none
    // it is transparent. Its bias moves with the drive, so both tanh terms are per sample.
    vmath::kernels().compressionValve(a, gain, oneMinusGain, t.compressionDrive, t.compressionBias, n, v);
    transformerAndOutputValve(c, v, n, t);
    for (int j = 0; j < n; ++j)
        y[j] = c.out.process(v[j], r);
}

// DRIVE: the output transformer saturates only what lies below about 100 Hz, then the
// output valve. The valve is blended against the signal before the transformer, so at a
// small DRIVE both fade out together. While CLEAN the transformer's low-pass keeps
// running so that it is current when DRIVE comes back.
void ColourStages::transformerAndOutputValve(Channel& c, double* a, int n, const Track& t) noexcept
{
    double lp[kMaxLength];
    bool driven = false;
    for (int j = 0; j < n; ++j)
    {
        const bool on = t.driveAmount[j] > 0.0;
        if (! on || t.transformerDrive[j] > 1e-4)
            c.lp += (a[j] - c.lp) * c100;
        lp[j] = c.lp;
        driven |= on;
    }
    if (! driven)
        return;

    const vmath::Kernels& k = vmath::kernels();
    double shaped[kMaxLength];
    k.transformer(a, lp, t.transformerDrive, t.driveAmount, n, shaped);
    const vmath::Kernels::Valve valve { t.outputValveGain, t.valveBias, t.tanhBias, t.slopeAtBias, t.driveAmount };
    k.valveBlend(shaped, a, valve, n, a);
}
