#include "PlateGrain.h"

namespace plategrain
{
Blotch nextBlotch (juce::Random& random, float width, float height)
{
    Blotch b {};
    b.x = random.nextFloat() * width;
    b.y = random.nextFloat() * height;
    b.radius = 3.0f + 11.0f * random.nextFloat();
    b.white = random.nextBool();
    b.alpha = 0.035f + 0.05f * random.nextFloat();
    return b;
}

Speck nextSpeck (juce::Random& random, float width, float height)
{
    Speck s {};
    s.white = random.nextBool();
    s.alpha = 0.04f + 0.05f * random.nextFloat();
    s.y = random.nextFloat() * height;
    s.x = random.nextFloat() * width;
    return s;
}
}
