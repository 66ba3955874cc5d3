#include "RenderCommand.h"
#include <iostream>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    std::vector<std::string> args (argv + 1, argv + argc);
    return vesk::render::run (args, std::cout, std::cerr);
}
