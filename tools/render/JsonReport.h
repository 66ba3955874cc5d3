#pragma once
#include "RunRecord.h"
#include <string>

namespace vesk::render
{
// The run as one JSON document for scripts: plain numbers with dot decimals whatever the
// summary's language, null where a figure does not exist (the loudness of silence). Its
// shape is published in docs/vesk-render-report.schema.json.
std::string jsonReport (const RunRecord& run);

// The version of the report's shape; it grows only by new fields.
inline constexpr int kReportFormat = 2;
} // namespace vesk::render
