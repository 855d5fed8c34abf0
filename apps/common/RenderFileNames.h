#pragma once

#include <juce_core/juce_core.h>

namespace kobu::tool
{

/** The output file of one render of a tool that renders once per rate and block plan: the
    given name, or with several renders the name with the render's rate and block sizes
    ("out-48000-512.wav", "out-44100-100_441_7.wav").
*/
inline juce::File getRenderOutputFile (const juce::File& given, bool severalRenders, double rate, const juce::Array<int>& blockSizes)
{
    if (! severalRenders)
        return given;

    juce::StringArray blocks;

    for (auto b : blockSizes)
        blocks.add (juce::String (b));

    return given.getSiblingFile (given.getFileNameWithoutExtension() + "-" + juce::String (juce::roundToInt (rate))
                                 + "-" + blocks.joinIntoString ("_") + given.getFileExtension());
}

} // namespace kobu::tool
