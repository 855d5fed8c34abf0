#pragma once

namespace kobu
{

/** The framework's widget colour ids.

    Framework widgets carry their colours as component colours under these ids: the widgets
    set defaults, their owners (script components, panels) set them from their own colour
    properties, and the look-and-feels draw from them.
*/
struct KobuColourIds
{
    // JUCE colour ids are ints; the ids are the unsigned values as C++20 converts them.
    static constexpr int bgColour = static_cast<int> (0xff123532u);        ///< button background
    static constexpr int itemColour1 = static_cast<int> (0xff123533u);     ///< top colour of the widget background gradient
    static constexpr int itemColour2 = static_cast<int> (0xff123534u);     ///< bottom colour of the widget background gradient
    static constexpr int outlineColour = static_cast<int> (0xff123535u);   ///< outline of the widget background
    static constexpr int textColour = static_cast<int> (0xff123536u);      ///< text and arrows
};

} // namespace kobu
