#pragma once

// The formats this build reads: the Windows build has no FLAC or Ogg Vorbis library, and says
// so where a file cannot be read. (JUCE_USE_FLAC and JUCE_USE_OGGVORBIS come from the build.)
#if JUCE_USE_FLAC && JUCE_USE_OGGVORBIS
 #define VESK_RENDER_READS "WAV, AIFF, FLAC, Ogg"
 #define VESK_RENDER_UNREADABLE_NOTE ""
#else
 #define VESK_RENDER_READS "WAV, AIFF"
 #define VESK_RENDER_UNREADABLE_NOTE " (this vesk-render reads " VESK_RENDER_READS " files)"
#endif
