#include "Interrupt.h"
#include "RenderCommand.h"
#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    vesk::render::interrupt::install();
    std::vector<std::string> args (argv + 1, argv + argc);
    return vesk::render::run (args, std::cout, std::cerr, vesk::render::standardErrorIsATerminal());
}
