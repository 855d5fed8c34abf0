#pragma once

#include "complexdata/ui/TableEditor.h"

#include <atomic>

namespace kobu
{

/** The line that shows where the audio side looked the table up last: a child that covers
    the whole editor, over the points, and lets every click through to them and to the editor.

    Its value is the position drawn (message thread); a move announced on another thread is
    posted once until the message thread takes it.
*/
class TableEditor::Ruler : public juce::Component
{
public:
    explicit Ruler (TableEditor& owner);

    void paint (juce::Graphics& g) override;

    float value = 0.0f;
    std::atomic<bool> movePosted { false };

private:
    friend class TableEditor;
    TableEditor& editor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Ruler)
    JUCE_DECLARE_NON_COPYABLE (Ruler)
};

} // namespace kobu
