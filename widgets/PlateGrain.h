#pragma once
#include <juce_core/juce_core.h>

// The faceplate's procedural grain: soft blotches and single-pixel specks, drawn from one
// seeded generator so the metal looks the same on every paint and every machine.
namespace plategrain
{
constexpr juce::int64 seed = 1958;
constexpr int blotchCount = 2600;
constexpr int speckCount = 9000;

struct Blotch
{
    float x, y, radius;
    bool white;
    float alpha;
};

struct Speck
{
    bool white;
    float alpha;
    float x, y;
};

// The next blotch or speck of a plate width × height; the draws are taken in a fixed
// order (changing it would change every plate).
Blotch nextBlotch (juce::Random& random, float width, float height);
Speck nextSpeck (juce::Random& random, float width, float height);
}
