/*
 * Draws components into images without a window and writes those images as PNG files. A picture
 * comes from a plain component snapshot or from a contact sheet, which measures its rows,
 * allocates the image and then paints the cells in a second pass over the same rows. Either kind
 * can go to the batch writer, which saves one file per entry. The parameter and mouse helpers put
 * widgets into a state before they are drawn.
 */
#include "Snapshot.h"
#include "Fonts.h"
#include <iostream>

namespace snapshot
{
juce::Image render (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

bool savePng (const juce::Image& image, const juce::File& file)
{
    // A juce::FileOutputStream opens an existing file at its end, so an old picture left in place
    // would stay in front of the new data.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

bool saveAll (const juce::File& folder, const std::vector<std::pair<juce::String, juce::Image>>& pictures)
{
    bool ok = true;
    for (const auto& [name, image] : pictures)
    {
        const auto file = folder.getChildFile (name);
        const bool saved = savePng (image, file);
        std::cout << (saved ? "wrote " : "FAILED ") << file.getFullPathName() << "  "
                  << image.getWidth() << " x " << image.getHeight() << "\n";
        // savePng has already run here, so one failure does not stop the remaining pictures from
        // being written.
        ok = ok && saved;
    }
    return ok;
}

void setPlainValue (juce::RangedAudioParameter& parameter, float value)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    // The position and time serve for both the event and its mouse-down, so the event reads as a
    // single click with no drag distance.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, 1, false);
}

juce::Image sheet (const std::vector<std::vector<Cell>>& rows, float scale)
{
    constexpr int gap = 12;
    constexpr int captionHeight = 16;

    // Measures in design pixels: cells 100 and 60 wide need 12 + 100 + 12 + 60 + 12 = 196, and one
    // row 80 high needs 12 + 80 + 16 + 12 = 120. At scale 2 the image is 392 x 240.
    int width = gap, height = gap;
    for (const auto& row : rows)
    {
        int rowWidth = gap, rowHeight = 0;
        for (const auto& cell : row)
        {
            rowWidth += cell.component->getWidth() + gap;
            rowHeight = juce::jmax (rowHeight, cell.component->getHeight());
        }
        width = juce::jmax (width, rowWidth);
        height += rowHeight + captionHeight + gap;
    }

    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (juce::Colour (0xFF3B2F26));

    int y = gap;
    for (const auto& row : rows)
    {
        int x = gap, rowHeight = 0;
        for (const auto& cell : row)
        {
            auto& c = *cell.component;
            {
                // Undoes the origin shift after the cell; otherwise the offsets would add up and
                // the caption would land in the wrong place.
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (x, y);
                c.paintEntireComponent (g, true);
            }
            g.setColour (juce::Colour (0xFFBFB197));
            g.setFont (fontDinCondensed (12.0f));
            // Reaches half a gap past the cell on both sides, so neighbouring captions touch
            // without overlapping.
            g.drawText (cell.caption, juce::Rectangle<int> (x - gap / 2, y + c.getHeight(), c.getWidth() + gap, captionHeight),
                        juce::Justification::centred, false);
            x += c.getWidth() + gap;
            rowHeight = juce::jmax (rowHeight, c.getHeight());
        }
        y += rowHeight + captionHeight + gap;
    }
    return image;
}
}
