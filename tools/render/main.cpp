#include "ConsoleText.h"
#include "RenderCommand.h"
#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto args = vesk::console::utf8Arguments (argc, argv);
    return vesk::render::run (args, std::cout, std::cerr);
}
