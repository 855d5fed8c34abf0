#pragma once

// The plug-in editor's look-and-feel as the desktop's default, as the editor installs it while
// it is open: a font that names a face the instance does not embed is found as JUCE finds it,
// among the system's fonts.

#include "frontend/ui/CustomFontLookAndFeel.h"
#include "identifiers/StaticTypefaces.h"
#include "support/ScopedFontLookUp.h"

namespace vantra::test
{

struct PluginWindowLookAndFeel : public kobu::CustomFontLookAndFeel
{
    PluginWindowLookAndFeel() : kobu::CustomFontLookAndFeel (nullptr) {}
};

using ScopedProductLookAndFeel = kobu::test::ScopedFontLookUp<PluginWindowLookAndFeel>;

/** True when the font draws with the monospaced face built into the instance. */
inline bool usesEmbeddedMonospacedFace (const juce::Font& font)
{
    const auto face = font.getTypefacePtr();
    return face != nullptr && (face == kobu::StaticTypefaces::get (kobu::StaticTypefaces::Face::monospace)
                               || face == kobu::StaticTypefaces::get (kobu::StaticTypefaces::Face::monospaceBold));
}

} // namespace vantra::test
