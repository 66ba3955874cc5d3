#pragma once
#include <cstring>

// A filter history kept as a straight line: History samples, then room for the next run of
// up to MaxRun. Each run is appended after the window and the window then slides forward;
// only when the room runs out is the history copied back to the front, once every Runs runs
// instead of after each one (those small copies were a noticeable share of the engine).
template <int History, int MaxRun, int Runs = 4>
class SlidingLine
{
public:
    // The window: History samples of history, then whatever was appended since the last slide.
    double* window() noexcept { return data + start; }
    const double* window() const noexcept { return data + start; }
    // The History samples the next run follows (valid between runs, after a slide).
    double* history() noexcept { return data + start; }
    // Where the next run goes (room for MaxRun samples).
    double* next() noexcept { return data + start + History; }
    // Forgets the oldest m samples: the window now begins m later. The window as it was
    // before the slide stays intact until the next run is written: the copy back to the front
    // happens only once the window has moved past the History samples it overwrites.
    static_assert(MaxRun * (Runs - 2) >= History, "a slid-off window must survive the copy back");
    void slide(int m) noexcept
    {
        start += m;
        if (start + History + MaxRun > kSize)
        {
            std::memmove(data, data + start, sizeof(double) * History);
            start = 0;
        }
    }

private:
    static constexpr int kSize = History + MaxRun * Runs;
    double data[kSize] {};
    int start = 0;
};
