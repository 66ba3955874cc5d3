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
    double s[kMaxLength], arg[kMaxLength], th[kMaxLength];
    bool driven = false;
    for (int j = 0; j < n; ++j)
    {
        s[j] = t.calScale[j] * u[j];
        arg[j] = t.inputValveGain[j] * s[j] + t.valveBias[j];
        driven |= t.driveAmount[j] > 0.0;
    }
    if (driven)   // CLEAN bypasses the input valve
    {
        vmath::kernels().tanh(arg, th, n);
        for (int j = 0; j < n; ++j)
            if (t.driveAmount[j] > 0.0)
                s[j] = s[j] + t.driveAmount[j] * ((th[j] - t.tanhBias[j]) / (t.slopeAtBias[j] * t.inputValveGain[j]) - s[j]);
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
    compressionValve(a, gain, oneMinusGain, n, t, v);
    transformerAndOutputValve(c, v, n, t);
    for (int j = 0; j < n; ++j)
        y[j] = c.out.process(v[j], r);
}

// The compression valve is driven harder the more gain reduction there is; with none it
// is transparent. Its bias moves with the drive, so both tanh terms are per sample.
void ColourStages::compressionValve(const double* a, const double* gain, const double* oneMinusGain, int n,
                                    const Track& t, double* y) noexcept
{
    double vm[kMaxLength], args[2 * kMaxLength], th[2 * kMaxLength];
    bool driven = false;
    for (int j = 0; j < n; ++j)
    {
        vm[j] = oneMinusGain[j] * t.compressionDrive[j];
        const double bias = vm[j] * t.compressionBias[j];
        args[j] = bias;
        args[n + j] = vm[j] * a[j] + bias;
        driven |= vm[j] > 1e-4;
    }
    if (driven)
        vmath::kernels().tanh(args, th, 2 * n);
    for (int j = 0; j < n; ++j)
    {
        double x = a[j];
        if (vm[j] > 1e-4)
        {
            const double tb = th[j];
            x = (th[n + j] - tb) / ((1.0 - tb * tb) * vm[j]);
        }
        y[j] = x * gain[j];
    }
}

// DRIVE: the output transformer saturates only what lies below about 100 Hz, then the
// output valve. The valve is blended against the signal before the transformer, so at a
// small DRIVE both fade out together. While CLEAN the transformer's low-pass keeps
// running so that it is current when DRIVE comes back.
void ColourStages::transformerAndOutputValve(Channel& c, double* a, int n, const Track& t) noexcept
{
    double lp[kMaxLength];
    bool driven = false, saturating = false;
    for (int j = 0; j < n; ++j)
    {
        const bool on = t.driveAmount[j] > 0.0;
        const bool transformer = on && t.transformerDrive[j] > 1e-4;
        if (! on || transformer)
            c.lp += (a[j] - c.lp) * c100;
        lp[j] = c.lp;
        driven |= on;
        saturating |= transformer;
    }
    if (! driven)
        return;

    double arg[kMaxLength], th[kMaxLength], shaped[kMaxLength];
    if (saturating)
    {
        for (int j = 0; j < n; ++j)
            arg[j] = lp[j] * t.transformerDrive[j];
        vmath::kernels().tanh(arg, th, n);
    }
    for (int j = 0; j < n; ++j)
    {
        double x = a[j];
        if (t.driveAmount[j] > 0.0 && t.transformerDrive[j] > 1e-4)
            x = th[j] / t.transformerDrive[j] + (a[j] - lp[j]);
        arg[j] = t.outputValveGain[j] * x + t.valveBias[j];
    }
    vmath::kernels().tanh(arg, shaped, n);
    for (int j = 0; j < n; ++j)
        if (t.driveAmount[j] > 0.0)
            a[j] = a[j] + t.driveAmount[j] * ((shaped[j] - t.tanhBias[j]) / (t.slopeAtBias[j] * t.outputValveGain[j]) - a[j]);
}
