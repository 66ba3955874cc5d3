#pragma once
#include <memory>
#include <string>

// A minimal LV2 host for the benchmark: one plug-in instance found by URI through lilv,
// stereo audio in and out, control inputs at their defaults, empty atom sequences.
class Lv2Host
{
public:
    // Null (with the reason in error) when the plug-in is not installed or will not load.
    static std::unique_ptr<Lv2Host> load(const std::string& uri, double rate, int maxBlock, std::string& error);
    ~Lv2Host();

    // Processes n samples of two channels (in may equal out).
    void run(const float* const* in, float* const* out, int n) noexcept;

private:
    Lv2Host() = default;
    struct Impl;
    std::unique_ptr<Impl> impl;
};
