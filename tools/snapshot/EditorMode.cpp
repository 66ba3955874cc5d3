// --editor: the real editor on a real processor, the meters and the glue put in chosen
// states, written as the window would show it at 1× and 2×, light and dark.
//
// The light pictures show the glue listening (3 s heard) with the auto gain listening; the
// dark ones a glue result in force. Besides the whole window, each 2× picture also gives its
// right-hand end (design x 980 to 1280), where the glue button and the lamps are.
#include "Facade.h"
#include "FaceplateLayout.h"
#include "Snapshot.h"
#include "VeskEditor.h"
#include "VeskProcessor.h"

namespace snapshot
{
namespace
{
constexpr int detailLeft = 980;   // design pixels

void setParameter (VeskProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.valueTree.getParameter (id);
    jassert (parameter != nullptr);
    setPlainValue (*parameter, plainValue);
}

// Meters and glue as they would stand a while into playback.
void stage (VeskProcessor& p, bool glueApplied)
{
    using corvale::autoreglage::Auto;
    p.prepareToPlay (48000.0, 512);
    p.engine.grDb.store (4.2f);
    p.engine.inputDb.store (-1.5f);
    p.engine.outputDb.store (-3.0f);

    if (glueApplied)
    {
        setParameter (p, "timing", 4.0f);
        setParameter (p, "compress", 4.6f);
        setParameter (p, "makeup", 2.2f);
        setParameter (p, "schpf", 2.0f);
        p.glue.setStatus (juce::String::fromUTF8 ("Auto : CAL −15,5 dBFS · COMPRESS 4,6 · TIMING 5 · VARI · SC HPF 60 Hz · MAKE-UP +2,2 dB."));
        p.glue.state.store (Auto::Applied);
    }
    else
    {
        setParameter (p, "agc", 1.0f);
        setParameter (p, "timing", 6.0f);
        p.engine.autoGainListening.store (true);
        p.glue.state.store (Auto::Listening);
        p.glue.writePosition.store (p.glue.captureLength.load() / 2);
    }
}

juce::Image window (bool dark, int scale)
{
    VeskProcessor processor;
    stage (processor, dark);
    VeskEditor editor (processor);
    editor.applyTheme (dark);
    editor.setSize (layout::designWidth * scale, layout::designHeight * scale);   // the window scales the faceplate
    for (int tick = 0; tick < 40; ++tick)                                       // the needle swings to its reading
        editor.timerCallback();
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}
} // namespace

bool renderEditor (const Options& options)
{
    std::vector<std::pair<juce::String, juce::Image>> pictures;
    for (const bool dark : { false, true })
    {
        const juce::String name = juce::String ("editor-") + (dark ? "dark" : "light");
        pictures.push_back ({ name + "-1x.png", window (dark, 1) });
        const auto twice = window (dark, 2);
        pictures.push_back ({ name + "-2x.png", twice });
        pictures.push_back ({ name + "-2x-detail.png",
                              twice.getClippedImage (twice.getBounds().withTrimmedLeft (2 * detailLeft)) });
    }
    return saveAll (options.outputFolder, pictures);
}
}
