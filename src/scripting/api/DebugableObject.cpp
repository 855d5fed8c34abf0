/*
 * Streams plain text as the default JSON form; the indentation, line and decimal arguments have no
 * effect.
 */
#include "scripting/api/DebugableObject.h"

namespace kobu
{

void DebugableObject::writeAsJSON (juce::OutputStream& out, int, bool, int)
{
    out << getDisplayName() << " - " << getValueText();
}

} // namespace kobu
