#pragma once
#include "FileRender.h"
#include <vector>

namespace vesk::render
{
class Progress;

// Renders the files side by side on `options.jobs` threads. Each file has its own
// processor and its own output, so the bytes written do not depend on how many run at
// once, nor on the order of the inputs. A file that fails does not stop the others; a stop
// request (Ctrl-C) ends them all at their next block.
void renderAll (const Options& options, const corvale::autoreglage::SettingsList& glueSettings,
                std::vector<FileReport>& reports, std::vector<FileMeters>& meters,
                Progress& progress, const std::atomic<bool>& stop);
} // namespace vesk::render
