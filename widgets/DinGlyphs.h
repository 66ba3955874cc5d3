#pragma once
#include "SfntTables.h"

// OSP-DIN lacks the minus sign, the middle dot and the ellipsis that the scales, section
// titles and the glue button use. Rather than let the renderer fall back to another family,
// the face's data gets them as glyphs of its own, drawn from its own strokes: the minus is
// the plus sign's bar with the hyphen's weight, the middle dot the full stop raised to that
// bar, the ellipsis three full stops on their usual advance. No kerning is added for them.
// Returns the font file with those glyphs, or an empty one if the data is not that face.
sfnt::Bytes dinWithDrawnGlyphs (const void* data, std::size_t size);
