/*
 * Feeds small texts to the preset parser and checks what comes back: presets in source order for a
 * well-formed text, or an error with a line number and an empty list for a faulty one.
 */
#include "PresetSource.h"
#include <gtest/gtest.h>

using vesk::presets::parse;

TEST (PresetSource, ReadsNamesAboutLinesAndValuesInOrder)
{
    // Both kinds of line ending, an indent and trailing spaces are mixed in, so the values must
    // come out trimmed.
    const auto parsed = parse ("# comment\n\n[Mix Bus Glue]\nabout = Glue.\nmodel = I\r\n  compress = 5,8  \n"
                               "[Colour Only]\ndrive = 7,0\n");
    ASSERT_EQ (parsed.error, "");
    ASSERT_EQ (parsed.presets.size(), 2u);
    const auto& glue = parsed.presets[0];
    EXPECT_EQ (glue.name, "Mix Bus Glue");
    EXPECT_EQ (glue.slug(), "mix-bus-glue");
    EXPECT_EQ (glue.about, "Glue.");
    // Two, not three: about goes to its own field.
    ASSERT_EQ (glue.values.size(), 2u);
    EXPECT_EQ (glue.values[1], std::make_pair (std::string ("compress"), std::string ("5,8")));
    // Lookup ignores case and outer spaces but needs the whole name, so "Colour" alone finds
    // nothing.
    EXPECT_EQ (vesk::presets::find (parsed.presets, " colour only "), &parsed.presets[1]);
    EXPECT_EQ (vesk::presets::find (parsed.presets, "Colour"), nullptr);
}

TEST (PresetSource, AFaultNamesItsLineAndGivesNoPresets)
{
    const struct { const char* text; const char* says; } table[] = {
        { "model = I\n", "line 1: a value before the first [Name]" },
        { "[Glue]\nmodel I\n", "line 2: expected \"id = value\"" },
        { "[Glue]\nmodel =\n", "line 2: expected \"id = value\"" },
        { "[Glue\n", "line 1: a preset name is written [Name]" },
        { "[ ]\n", "line 1: a preset name is written [Name]" },
        { "[--]\n", "line 1: a preset name needs a letter or a digit" },
        { "[Glue]\nmodel = I\nmodel = II\n", "line 3: \"model\" is set twice" },
        { "[Glue]\n[glue]\n", "line 2: a second preset named" },
        { "[Mix Bus]\n[Mix  Bus]\n", "line 2: a second preset named" },   // same file name
    };
    for (const auto& row : table)
    {
        const auto parsed = parse (row.text);
        EXPECT_NE (parsed.error.find (row.says), std::string::npos) << row.text << " → " << parsed.error;
        // A fault drops earlier presets too: "[Glue]" is valid by itself, yet the second "[glue]"
        // empties the list.
        EXPECT_TRUE (parsed.presets.empty()) << row.text;
    }
}
