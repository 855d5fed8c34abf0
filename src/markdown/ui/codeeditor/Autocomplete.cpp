#include "markdown/ui/codeeditor/Autocomplete.h"

namespace vesk
{

Autocomplete::ParameterSelection::ParameterSelection (juce::CodeDocument& doc, int startIndex, int endIndex)
    : startPosition (doc, juce::jmax (0, startIndex)),
      endPosition (doc, juce::jmax (0, endIndex))
{
    startPosition.setPositionMaintained (true);
    endPosition.setPositionMaintained (true);
    initialText = doc.getTextBetween (startPosition, endPosition);
}

} // namespace vesk
