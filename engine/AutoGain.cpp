#include "AutoGain.h"
#include "EngineSettings.h"
#include <algorithm>
#include <cmath>

AutoGain::SettingsVector AutoGain::SettingsVector::from(const ParameterSnapshot& s) noexcept
{
    const ClampedControls c = clampControls(s);
    const bool var = c.timing == 6;
    return { { static_cast<double>(c.model), c.compress, static_cast<double>(c.timing),
               var ? c.attack : 0.0, var ? c.recovery : 0.0, static_cast<double>(c.ratio),
               s.density ? 1.0 : 0.0, s.xfmr ? 1.0 : 0.0, c.punch, c.drive, c.tone,
               static_cast<double>(c.schpf), c.cal, s.dual ? 1.0 : 0.0 } };
}

bool AutoGain::SettingsVector::differsFrom(const SettingsVector& other) const noexcept
{
    for (int i = 0; i < 14; ++i)
        if (std::abs(v[i] - other.v[i]) > 1e-6)
            return true;
    return false;
}

void AutoGain::beginBlock(const ParameterSnapshot& snapshot, bool restorePending, float restoreDb) noexcept
{
    const SettingsVector now = SettingsVector::from(snapshot);
    bool changed = ! lastValid || now.differsFrom(last);

    if (restorePending)
    {
        // A reopened project plays at its saved level at once.
        measuring = false;
        lastAgc = snapshot.agc;
        current = target = static_cast<double>(restoreDb);
        last = now;
        lastValid = true;
        changed = false;
    }
    else if (changed)
    {
        last = now;
        lastValid = true;
    }

    if (snapshot.agc)
    {
        if (changed || ! lastAgc)
        {
            measuring = true;
            measuredOnce = false;
            wait = 0.4;
            inputSum = wetSum = timeSum = 0.0;
        }
    }
    else
    {
        measuring = false;
        target = 0.0;
    }
    lastAgc = snapshot.agc;
}

void AutoGain::advance(int m, double& gainAtStart, double& gainAtEnd) noexcept
{
    const auto dbToGain = [](double db) { return std::pow(10.0, db / 20.0); };
    gainAtStart = gainOfDb.of(current, dbToGain);   // usually the previous sub-block's end
    current += (target - current)
             * glide.of(-static_cast<double>(m) / (0.2 * sampleRate), [](double a) { return 1.0 - std::exp(a); });
    if (std::abs(target - current) <= 1e-4)
        current = target;
    gainAtEnd = gainOfDb.of(current, dbToGain);
}

void AutoGain::measure(double inputEnergy, double wetEnergy, int d, int m) noexcept
{
    if (! measuring)
        return;
    const double dur = static_cast<double>(m) / sampleRate;
    if (wait > 0.0)
    {
        wait -= dur;
        return;
    }
    // Near-silent sub-blocks (below -80 dBFS mean power) add neither energy nor time.
    if (inputEnergy / static_cast<double>(d * m) <= 1e-8)
        return;

    inputSum += inputEnergy;
    wetSum += wetEnergy;
    timeSum += dur;
    if (timeSum >= (measuredOnce ? 3.0 : 1.5))
    {
        target = wetSum > 1e-30 ? std::clamp(10.0 * std::log10(inputSum / wetSum), -24.0, 24.0) : 0.0;
        if (measuredOnce)
            measuring = false;
        measuredOnce = true;
        inputSum = wetSum = timeSum = 0.0;
    }
}
