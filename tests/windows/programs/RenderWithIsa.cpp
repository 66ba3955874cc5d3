// vesk-render with the engine's kernels pinned to one instruction set, so that the tests can
// compare the Windows and the Linux renderer on each kernel this CPU runs, not only the one
// the dispatcher picks:
//   vesk-render-isa ISA [vesk-render's arguments...]      ISA: portable, SSE2, AVX2, AVX-512
#include "ConsoleText.h"
#include "RenderCommand.h"
#include "VectorMath.h"
#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    if (argc < 2)
    {
        std::cerr << "usage: vesk-render-isa portable|SSE2|AVX2|AVX-512 [vesk-render arguments]\n";
        return 2;
    }
    auto args = vesk::console::utf8Arguments (argc, argv);
    const std::string wanted = args.front();
    args.erase (args.begin());
    bool found = false;
    for (auto isa : { vmath::Isa::portable, vmath::Isa::sse2, vmath::Isa::avx2, vmath::Isa::avx512 })
    {
        if (wanted != vmath::nameOf (isa))
            continue;
        if (! vmath::runs (isa))
        {
            std::cerr << wanted << " does not run on this CPU\n";
            return 3;
        }
        vmath::useIsa (isa);
        found = true;
    }
    if (! found || vmath::nameOf (vmath::activeIsa()) != wanted)
    {
        std::cerr << "no kernels for " << wanted << "\n";
        return 2;
    }
    return vesk::render::run (args, std::cout, std::cerr);
}
