// A fixed, repeatable workload for instruction-count profiling under callgrind:
//   valgrind --tool=callgrind --toggle-collect='*CompressorEngine::process*' \
//            vesk_engine_profile <defaults|every> [fast|oracle] [blocks]
// Runs `blocks` 512-sample stereo blocks at 48 kHz (after 20 warm-up blocks) through the
// optimised engine or the frozen straightforward one.
#include "CompressorEngine.h"
#include "Workload.h"
#include "oracle/CompressorEngine.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace workload;

template <class Engine>
void run(const ParameterSnapshot& snapshot, int blocks)
{
    auto engine = std::make_unique<Engine>();
    engine->prepare(kRate);
    const int length = (blocks + 20) * kBlock;
    std::vector<float> audio[2];
    musicLike(length, audio);
    double check = 0;
    for (int b = 0; b < blocks + 20; ++b)
    {
        float* p[2] = { audio[0].data() + b * kBlock, audio[1].data() + b * kBlock };
        engine->process(p, 2, kBlock, snapshot);
        check += p[0][kBlock - 1];
    }
    std::printf("%d blocks, checksum %.9g, gr %.4f dB\n", blocks, check, engine->grDb.load());
}
} // namespace

int main(int argc, char** argv)
{
    const bool every = argc > 1 && std::strcmp(argv[1], "every") == 0;
    const bool oracleEngine = argc > 2 && std::strcmp(argv[2], "oracle") == 0;
    const int blocks = argc > 3 ? std::atoi(argv[3]) : 100;
    const ParameterSnapshot snapshot = every ? everyStageOn() : ParameterSnapshot {};
    if (oracleEngine)
        run<oracle::CompressorEngine>(snapshot, blocks);
    else
        run<CompressorEngine>(snapshot, blocks);
    return 0;
}
