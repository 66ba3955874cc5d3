#include "ConsoleText.h"
#include "Interrupt.h"
#include "RenderCommand.h"
#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    vesk::render::interrupt::install();
    const auto args = vesk::console::utf8Arguments (argc, argv);
    return vesk::render::run (args, std::cout, std::cerr, vesk::render::standardErrorIsATerminal());
}
