#pragma once
#include <atomic>

namespace vesk::render::interrupt
{
// Ctrl-C (and a polite kill) ask the renders to stop at the next block; each drops its
// unfinished output, and the run ends with status 130; a second Ctrl-C ends it at once.
// Call once, from main.
void install();

// Set by the handler; the batch passes it to every render.
std::atomic<bool>& requested();
} // namespace vesk::render::interrupt

namespace vesk::render
{
// Whether standard error is a terminal, where a progress display makes sense.
bool standardErrorIsATerminal();
}
