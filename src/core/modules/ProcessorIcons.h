#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu
{

/** The named icons of processor kinds ("voice-start-modulator", "envelope", ...), which the
    modules show as their symbols (Processor::getIconPath()).

    The icons are drawn by the interface side: its processor icon factory installs the function
    that makes them when the program starts (ui/laf/ChainBarPathFactory.cpp, kept in every
    program by src/CMakeLists.txt). Without it every icon is empty. Any thread.
*/
class ProcessorIcons
{
public:
    using Function = juce::Path (*) (const juce::String& name);

    /** Installs (or with null removes) the function; returns true, so that a source file can
        install it by initialising a global.
    */
    static bool install (Function f) noexcept;

    /** The icon of the name, or an empty path. */
    static juce::Path get (const juce::String& name);
};

} // namespace kobu
