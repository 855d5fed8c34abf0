/*
 * Measures a typeface once at height 1, so that text widths can later be summed from a table and
 * scaled by the font size.
 */
#include "frontend/controller/FontEntry.h"

namespace kobu
{

FontEntry::FontEntry (juce::Typeface::Ptr t, const juce::Identifier& i)
    : typeface (std::move (t)),
      id (i)
{
    std::fill (std::begin (widths), std::end (widths), 0.0f);

    if (typeface == nullptr)
        return;

    for (int c = 32; c <= 126; ++c)
        widths[c] = typeface->getStringWidth (juce::String::charToString ((juce::juce_wchar) c));
}

juce::String FontEntry::getKey() const
{
    if (id.isValid() && id.toString().isNotEmpty())
        return id.toString();

    return typeface != nullptr ? typeface->getName() : juce::String();
}

bool FontEntry::matches (const juce::String& name) const
{
    // An entry with an id answers to its typeface's name as well.
    return getKey() == name || (typeface != nullptr && typeface->getName() == name);
}

} // namespace kobu
