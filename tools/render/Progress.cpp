#include "Progress.h"
#include <chrono>
#include <cmath>
#include <string>

namespace vesk::render
{
namespace
{
std::string minutesAndSeconds (double seconds)
{
    const long s = std::lround (seconds);
    const std::string ss = std::to_string (s % 60);
    return std::to_string (s / 60) + ":" + (ss.size() < 2 ? "0" + ss : ss);
}
} // namespace

Progress::Progress (std::ostream& stream, bool enabled, long long totalSamples, int fileCount)
    : err (stream), total (std::max (1LL, totalSamples)), files (fileCount)
{
    if (! enabled)
        return;
    drawer = std::thread ([this] {
        std::unique_lock<std::mutex> hold (lock);
        while (! wake.wait_for (hold, std::chrono::milliseconds (250), [this] { return finished; }))
            draw (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    });
}

Progress::~Progress() { finish(); }

void Progress::finish()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        finished = true;
    }
    wake.notify_all();
    if (drawer.joinable())
        drawer.join();
    if (drawn)
    {
        draw (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());   // the last state: all done
        err << "\n" << std::flush;
        drawn = false;
    }
}

void Progress::draw (double elapsed)
{
    const double done = std::min (1.0, static_cast<double> (samplesDone.load()) / static_cast<double> (total));
    const int percent = static_cast<int> (100.0 * done);
    std::string line = "\r[" + std::string (static_cast<size_t> (percent / 4), '#') + std::string (static_cast<size_t> (25 - percent / 4), '.')
                       + "] " + std::to_string (percent) + " %  " + std::to_string (filesDone.load()) + "/" + std::to_string (files) + " files";
    if (done > 0.02 && elapsed > 1.0)
        line += "  about " + minutesAndSeconds (elapsed * (1.0 - done) / done) + " left";
    err << line << "   " << std::flush;
    drawn = true;
}
} // namespace vesk::render
