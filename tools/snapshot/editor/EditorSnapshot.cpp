// vesk-snapshot-editor: opens the real editor on a real processor without a display, puts
// the meters and the glue in chosen states and writes what the window would show.
//
//   vesk-snapshot-editor <output folder>
//
// Writes editor-<light|dark>-<1x|2x>.png. The light pictures show the glue listening (3 s
// heard) with the auto gain listening; the dark ones a glue result in force.
#include "Facade.h"
#include "VeskEditor.h"
#include "VeskProcessor.h"
#include <iostream>

namespace
{
struct Scene
{
    const char* name;
    bool dark;
};

void setParameter (VeskProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.valueTree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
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

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: vesk-snapshot-editor <output folder>\n";
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    bool ok = true;
    for (const Scene scene : { Scene { "light", false }, Scene { "dark", true } })
        for (const int scale : { 1, 2 })
        {
            VeskProcessor processor;
            stage (processor, scene.dark);
            VeskEditor editor (processor);
            editor.applyTheme (scene.dark);
            editor.setSize (1280 * scale, 494 * scale);   // the window scales the faceplate
            for (int tick = 0; tick < 40; ++tick)          // the needle swings to its reading
                editor.timerCallback();

            const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
            const auto file = folder.getChildFile (juce::String ("editor-") + scene.name + "-" + juce::String (scale) + "x.png");
            if (! writePng (image, file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                ok = false;
            }
            else
            {
                std::cout << file.getFullPathName() << "  " << image.getWidth() << " x " << image.getHeight() << "\n";
            }
        }
    return ok ? 0 : 1;
}
