// Vesk.clap's state with some parameters set, as a host saves it (clap.state): what a Qtractor
// session carries for the plug-in.
//   vesk-clap-state VESK.clap OUT.state ID=VALUE...   (CLAP's plain values by parameter ID)
#include "ClapHost.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>

int main (int argc, char** argv)
{
    if (argc < 3)
        return std::fprintf (stderr, "usage: vesk-clap-state VESK.clap OUT.state ID=VALUE...\n"), 2;
    claptest::Module module (argv[1]);
    claptest::Plugin vesk (module);
    if (! vesk.valid())
        return std::fprintf (stderr, "Vesk.clap did not start\n"), 1;
    std::vector<claptest::Change> changes;
    for (int i = 3; i < argc; ++i)
    {
        char* value = nullptr;
        const auto id = (clap_id) std::strtoul (argv[i], &value, 10);
        if (value == nullptr || *value != '=')
            return std::fprintf (stderr, "not ID=VALUE: %s\n", argv[i]), 2;
        changes.push_back ({ 0, id, std::atof (value + 1) });
    }
    vesk.flush (changes);
    for (const auto& c : changes)
        if (vesk.value (c.id) != c.value)
            return std::fprintf (stderr, "parameter %u did not take %g\n", c.id, c.value), 1;
    const auto state = vesk.saveState();
    std::ofstream out (argv[2], std::ios::binary);
    out.write (reinterpret_cast<const char*> (state.data()), (std::streamsize) state.size());
    return state.empty() || ! out ? 1 : 0;
}
