#include "Batch.h"
#include "Progress.h"
#include <thread>

namespace vesk::render
{
void renderAll (const Options& options, const corvale::autoreglage::SettingsList& glueSettings,
                std::vector<FileReport>& reports, std::vector<FileMeters>& meters,
                Progress& progress, const std::atomic<bool>& stop)
{
    meters.resize (reports.size());
    std::atomic<size_t> next { 0 };
    auto worker = [&] {
        for (size_t i = next++; i < reports.size(); i = next++)
        {
            if (stop.load())
            {
                reports[i].status = FileReport::Status::interrupted;
                reports[i].error = "interrupted";
                continue;
            }
            renderFile (options, glueSettings, reports[i], meters[i], progress.samplesDone, stop);
            ++progress.filesDone;
        }
    };
    const size_t threads = std::min (reports.size(), static_cast<size_t> (std::max (1, options.jobs)));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back (worker);
    worker();   // the calling thread takes its share
    for (auto& thread : pool)
        thread.join();
}
} // namespace vesk::render
