# Mends of JUCE's readers of outside data (FLAC files, XML documents, numbers in text), the
# same text in every JUCE version the project builds with: each version's set includes this.

# FLAC: the reader scaled decoded samples up with a left shift of a negative int, undefined
# behaviour in C++17 (UBSan stops there when vesk-render reads a FLAC). The same bits, shifted
# as unsigned.
vesk_juce_mend(juce_audio_formats/codecs/juce_FlacAudioFormat.cpp
    "FLAC: no left shift of negative samples"
    [=[                        dest[j] = src[j] << bitsToShift;]=]
    [=[                        dest[j] = (int) ((unsigned int) src[j] << bitsToShift);]=])

# XML: what a saved state (a project, a preset file someone shared) and the Standalone's
# settings file are read with. Fuzzing the saved state found inputs of a few dozen to a few
# hundred bytes that crashed the host or stopped it for good:
#
# - The entities a document type declares were expanded recursively and without limit: one
#   that named itself overflowed the stack (the host crashed opening the project), and each
#   level of entities naming the one below multiplied the text. No document Vesk reads
#   declares any: they are left unexpanded, as entities no declaration names always were.
vesk_juce_mend(juce_core/xml/juce_XmlDocument.cpp
    "XML: the entities a document type declares are not expanded"
    [=[    if (needToLoadDTD)
    {
        if (dtdText.isNotEmpty())
        {]=]
    [=[    if (needToLoadDTD)
    {
        // Declared entities are never expanded: their expansion had no bound (Vesk).
        if ((false))
        {]=])
# - A processing instruction (<?...?>) inside an element, followed by text, looped forever:
#   skipping white space passes over it, the text is then read again from before it, and
#   stops at once at its '<'. The text now passes over it as it does over a comment.
vesk_juce_mend(juce_core/xml/juce_XmlDocument.cpp
    "XML: a processing instruction inside text does not loop forever"
    [=[                        input += closeComment + 3;
                        continue;
                    }

                    break;]=]
    [=[                        input += closeComment + 3;
                        continue;
                    }

                    if (input[1] == '?')   // a processing instruction, passed over (Vesk)
                    {
                        input += 2;
                        auto closeInstruction = input.indexOf (CharPointer_ASCII ("?>"));

                        if (closeInstruction < 0)
                        {
                            setLastError ("unterminated processing instruction", false);
                            outOfData = true;
                            return;
                        }

                        input += closeInstruction + 2;
                        continue;
                    }

                    break;]=])
# - A hexadecimal character reference cut off by the end of the text ("&#x" last) stepped
#   over the text's terminating zero, and the parser read on past the end of the string (a
#   heap overflow under AddressSanitizer; in a release build, whatever memory follows). It
#   stops at the end now.
vesk_juce_mend(juce_core/xml/juce_XmlDocument.cpp
    "XML: a character reference at the end of the text does not read past it"
    [=[                charCode = (charCode << 4) | hexValue;
                ++input;
            }

            ++input;]=]
    [=[                charCode = (charCode << 4) | hexValue;
                ++input;
            }

            if (*input != 0)   // not past the end after a cut-off reference (Vesk)
                ++input;]=])

# Numbers in text (a parameter's value in a saved state, any String::getDoubleValue): the
# exponent's digits were summed into an int without limit, so a long exponent ("1e7777777777")
# overflowed it, undefined behaviour (UBSan stops there; the state fuzzer found it). Beyond a
# few hundred the value is 0 or infinite whatever follows: the sum now stops growing there.
vesk_juce_mend(juce_core/text/juce_CharacterFunctions.h
    "Numbers: a long exponent does not overflow"
    [=[                if (digit != 0 || exponent != 0)
                    exponent = (exponent * 10) + digit;]=]
    [=[                if ((digit != 0 || exponent != 0) && exponent < 100000)   // saturated (Vesk)
                    exponent = (exponent * 10) + digit;]=])
