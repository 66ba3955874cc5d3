#include "Interrupt.h"
#include <csignal>
#include <cstdio>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vesk::render::interrupt
{
namespace
{
std::atomic<bool> flag { false };

// Only a lock-free atomic store and putting the default back, all a signal handler may
// safely do: a second Ctrl-C ends the program at once (leaving at most hidden .part files).
// On Windows the console runs it on a thread of its own, which the atomic also serves.
extern "C" void onSignal (int signal)
{
    flag.store (true);
    std::signal (signal, SIG_DFL);
}
} // namespace

void install()
{
    static_assert (std::atomic<bool>::is_always_lock_free);
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);
}

std::atomic<bool>& requested() { return flag; }
} // namespace vesk::render::interrupt

namespace vesk::render
{
bool standardErrorIsATerminal()
{
#ifdef _WIN32
    return _isatty (_fileno (stderr)) != 0;
#else
    return isatty (fileno (stderr)) != 0;
#endif
}
} // namespace vesk::render
