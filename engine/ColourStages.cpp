#include "ColourStages.h"
#include "VectorMath.h"
#include <algorithm>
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

double ColourStages::heldMagnitude(int d) const noexcept
{
    double sum = 0.0;
    for (int c = 0; c < d; ++c)
        sum += channels[c].in.y.heldMagnitude() + channels[c].out.y.heldMagnitude() + channels[c].lp.heldMagnitude();
    return sum;
}

void ColourStages::clearHeld(int d) noexcept
{
    for (int c = 0; c < d; ++c)
    {
        channels[c].in.y.clearKeepingPhase();
        channels[c].out.y.clearKeepingPhase();
        channels[c].lp.clearKeepingPhase();
    }
}

void ColourStages::passSilence(int d, int n) noexcept
{
    for (int c = 0; c < d; ++c)
    {
        channels[c].in.y.passSilence(n);
        channels[c].out.y.passSilence(n);
        channels[c].lp.passSilence(n);
    }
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

// y = x - x1 + R y1 over a run. Only R y1 depends on the previous output: the input
// differences are formed inside the four-samples-per-step recursion, both channels side by
// side.
void ColourStages::dcBlock(DcBlocker Channel::*which, int d, const double* const* x, int n, double* const* y) noexcept
{
    double previousInput[2] = { 0.0, 0.0 };
    RecursionStream* streams[2] = { &(channels[0].*which).y, &(channels[1].*which).y };
    for (int c = 0; c < d; ++c)
        previousInput[c] = (channels[c].*which).x1;
    const auto difference = [x, &previousInput](int c, int j) {
        return x[c][j] - (j > 0 ? x[c][j - 1] : previousInput[c]);
    };
    if (d == 2)
        firstOrderRecursionOf<2>(difference, n, r, streams, y);
    else
        firstOrderRecursionOf<1>(difference, n, r, streams, y);
    for (int c = 0; c < d; ++c)
        (channels[c].*which).x1 = x[c][n - 1];
}

void ColourStages::inputBlock(int d, const double* const* u, int n, const Track& t, double* const* a) noexcept
{
    double scaled[2][kMaxLength];
    const double* s[2] = { scaled[0], scaled[1] };
    const bool valveOn = anyPositive(t.driveAmount, n);   // CLEAN bypasses the input valve
    for (int c = 0; c < d; ++c)
    {
        for (int j = 0; j < n; ++j)
            scaled[c][j] = t.calScale[j] * u[c][j];
        if (valveOn)
            valve(t.inputValveGain, scaled[c], scaled[c], n, t, scaled[c]);
    }
    dcBlock(&Channel::in, d, s, n, a);
}

// The compression valve is driven harder the more gain reduction there is; with none it is
// transparent. Its bias moves with the drive, so both tanh terms are per sample.
//
// DRIVE: the output transformer saturates only what lies below about 100 Hz, then the
// output valve. The valve is blended against the signal before the transformer, so at a
// small DRIVE both fade out together.
void ColourStages::outputBlock(int d, const double* const* a, const double* const* gain,
                               const double* const* oneMinusGain, int n, const Track& t, double* const* y) noexcept
{
    const vmath::Kernels& k = vmath::kernels();
    double valved[2][kMaxLength], low[2][kMaxLength];
    double* v[2] = { valved[0], valved[1] };
    double* lp[2] = { low[0], low[1] };
    for (int c = 0; c < d; ++c)
        k.compressionValve(a[c], gain[c], oneMinusGain[c], t.compressionDrive, t.compressionBias, n, valved[c]);
    transformerLowPass(d, v, n, t, lp);
    if (anyPositive(t.driveAmount, n))
        for (int c = 0; c < d; ++c)
        {
            double shaped[kMaxLength];
            transformer(valved[c], low[c], n, t, shaped);
            valve(t.outputValveGain, shaped, valved[c], n, t, valved[c]);
        }
    dcBlock(&Channel::out, d, v, n, y);
}

// A valve blended against base. Settled settings go to the kernel as scalars: fewer
// loads, and one reciprocal instead of a division per lane.
void ColourStages::valve(const double* valveGain, const double* x, const double* base, int n, const Track& t,
                         double* out) noexcept
{
    if (! t.settled)
    {
        const vmath::Kernels::Valve v { valveGain, t.valveBias, t.tanhBias, t.slopeAtBias, t.driveAmount };
        vmath::kernels().valveBlend(x, base, v, n, out);
        return;
    }
    const double amount = t.driveAmount[0];
    if (! (amount > 0.0))
    {
        std::copy(base, base + n, out);
        return;
    }
    const double k = valveGain[0];
    const vmath::Kernels::ValveConstants v { k, t.valveBias[0], t.tanhBias[0], 1.0 / (t.slopeAtBias[0] * k), amount };
    vmath::kernels().valveBlendConstant(x, base, v, n, out);
}

void ColourStages::transformer(const double* a, const double* lp, int n, const Track& t, double* out) noexcept
{
    if (! t.settled)
        return vmath::kernels().transformer(a, lp, t.transformerDrive, t.driveAmount, n, out);
    if (t.driveAmount[0] > 0.0 && t.transformerDrive[0] > 1e-4)
        return vmath::kernels().transformerConstant(a, lp, t.transformerDrive[0], n, out);
    std::copy(a, a + n, out);
}

// The transformer's 100 Hz low-pass. While CLEAN it keeps running so that it is current
// when DRIVE comes back.
void ColourStages::transformerLowPass(int d, const double* const* a, int n, const Track& t, double* const* lp) noexcept
{
    const double coef = c100;
    const bool running = ! (t.driveAmount[0] > 0.0) || t.transformerDrive[0] > 1e-4;
    if (t.settled && running)
    {
        // low += (a - low) coef, as low = coef a + (1 - coef) low four samples per step.
        RecursionStream* streams[2] = { &channels[0].lp, &channels[1].lp };
        const auto drive = [a, coef](int c, int j) { return coef * a[c][j]; };
        if (d == 2)
            firstOrderRecursionOf<2>(drive, n, 1.0 - coef, streams, lp);
        else
            firstOrderRecursionOf<1>(drive, n, 1.0 - coef, streams, lp);
        return;
    }
    // While the settings move: sample by sample, with the same operations as the groups of
    // four, so that where the settings settle (a sub-block boundary) leaves no trace.
    const RecursionPowers powers(1.0 - coef);
    for (int j = 0; j < n; ++j)
    {
        const bool on = ! (t.driveAmount[j] > 0.0) || t.transformerDrive[j] > 1e-4;
        for (int c = 0; c < d; ++c)
        {
            RecursionStream& low = channels[c].lp;
            lp[c][j] = on ? recursionStep(low, coef * a[c][j], powers) : low.last;
        }
    }
}
