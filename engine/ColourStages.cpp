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

namespace
{
bool anyPositive(const double* v, int n) noexcept
{
    for (int j = 0; j < n; ++j)
        if (v[j] > 0.0)
            return true;
    return false;
}
} // namespace

// y = x - x1 + R y1 over a run. Only R y1 depends on the previous output, so the input
// differences are taken first (the same sums in the same order) and the recursion is left
// with one multiply and one add per sample, its state in registers.
void ColourStages::DcBlocker::processBlock(const double* x, int n, double pole, double* y) noexcept
{
    double diff[kMaxLength];
    diff[0] = x[0] - x1;
    for (int j = 1; j < n; ++j)
        diff[j] = x[j] - x[j - 1];
    double previous = y1;
    for (int j = 0; j < n; ++j)
    {
        previous = diff[j] + pole * previous;
        y[j] = previous;
    }
    x1 = x[n - 1];
    y1 = previous;
}

void ColourStages::inputBlock(int channel, const double* u, int n, const Track& t, double* a) noexcept
{
    double s[kMaxLength];
    for (int j = 0; j < n; ++j)
        s[j] = t.calScale[j] * u[j];
    if (anyPositive(t.driveAmount, n))   // CLEAN bypasses the input valve
    {
        const vmath::Kernels::Valve valve { t.inputValveGain, t.valveBias, t.tanhBias, t.slopeAtBias, t.driveAmount };
        vmath::kernels().valveBlend(s, s, valve, n, s);
    }
    channels[channel].in.processBlock(s, n, r, a);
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
    c.out.processBlock(v, n, r, y);
}

// DRIVE: the output transformer saturates only what lies below about 100 Hz, then the
// output valve. The valve is blended against the signal before the transformer, so at a
// small DRIVE both fade out together. While CLEAN the transformer's low-pass keeps
// running so that it is current when DRIVE comes back.
void ColourStages::transformerAndOutputValve(Channel& c, double* a, int n, const Track& t) noexcept
{
    double lp[kMaxLength];
    double low = c.lp;
    const double coef = c100;
    for (int j = 0; j < n; ++j)
    {
        if (! (t.driveAmount[j] > 0.0) || t.transformerDrive[j] > 1e-4)
            low += (a[j] - low) * coef;
        lp[j] = low;
    }
    c.lp = low;
    if (! anyPositive(t.driveAmount, n))
        return;

    const vmath::Kernels& k = vmath::kernels();
    double shaped[kMaxLength];
    k.transformer(a, lp, t.transformerDrive, t.driveAmount, n, shaped);
    const vmath::Kernels::Valve valve { t.outputValveGain, t.valveBias, t.tanhBias, t.slopeAtBias, t.driveAmount };
    k.valveBlend(shaped, a, valve, n, a);
}
