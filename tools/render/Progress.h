#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

namespace vesk::render
{
// One line for the whole batch on a terminal, redrawn a few times a second: a bar of the
// samples done, the files done, and the time left at the pace so far.
class Progress
{
public:
    // Draws only when `enabled`; totalSamples over all files, fileCount files.
    Progress (std::ostream& err, bool enabled, long long totalSamples, int fileCount);
    ~Progress();   // stops drawing and ends the line

    std::atomic<long long> samplesDone { 0 };
    std::atomic<int> filesDone { 0 };

    void finish();

private:
    std::ostream& err;
    const long long total;
    const int files;
    std::mutex lock;
    std::condition_variable wake;
    bool finished = false, drawn = false;
    std::thread drawer;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    void draw (double elapsedSeconds);
};
} // namespace vesk::render
