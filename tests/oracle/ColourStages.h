#pragma once
#include <cmath>

// Reference copy of the straightforward engine, kept to check the fast one against.
namespace oracle
{

// The valve, transformer and DC-blocking stages around the gain element, at the double
// rate. All three valves share one shape with unity slope at zero, so small signals keep
// their level whatever the drive.
//
// valveShape(x, k, b) = (tanh(k x + b) - tanh b) / ((1 - tanh^2 b) k), with tanh b and
// 1 - tanh^2 b passed in because they change only with the settings.
inline double valveShape(double x, double k, double tanhBias, double bias, double slopeAtBias) noexcept
{
    return (std::tanh(k * x + bias) - tanhBias) / (slopeAtBias * k);
}

class ColourStages
{
public:
    // Per-sample quantities that depend only on the smoothed settings.
    struct Frame
    {
        double calScale, driveAmount, driveGain, valveBias, compressionDrive, compressionBias, transformerDrive;
        double tanhBias, slopeAtBias;   // tanh(valveBias), 1 - tanh^2(valveBias)
        double inputValveGain;          // driveGain / 6
        double outputValveGain;         // 0.7 * driveGain / 6
    };

    void prepare(double oversampledRate) noexcept;
    void reset() noexcept;

    // Calibration scaling, input valve, input DC blocker. The result also feeds the detector.
    double inputStage(int channel, double u, const Frame& f) noexcept;
    // Compression valve, gain, transformer, output valve, output DC blocker.
    double outputStage(int channel, double a, double gain, double oneMinusGain, const Frame& f) noexcept;

    double dcPole() const noexcept { return r; }

private:
    struct DcBlocker
    {
        double x1 = 0, y1 = 0;
        double process(double x, double pole) noexcept
        {
            const double y = x - x1 + pole * y1;
            x1 = x;
            y1 = y;
            return y;
        }
    };
    struct Channel { DcBlocker in, out; double lp = 0; };

    double r = 0.9997;    // 3 Hz first-order high-pass pole
    double c100 = 0;      // 100 Hz one-pole: the transformer saturates only the lows
    Channel channels[2];
};
} // namespace oracle
