// The editor that a host gets when the plug-in's interface could not be made: a small window
// that says so, names the error and tells that the instance plays on.

#include "frontend/ui/InterfaceErrorEditor.h"
#include "support/ReferenceImage.h"
#include "support/SilentAudioProcessor.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (InterfaceErrorEditor, SaysTheInterfaceCouldNotBeOpenedAndNamesTheError)
{
    SilentAudioProcessor processor ("Quillmere");
    const juce::String error ("Error at acquiring IteratorLock: MessageThreadIsLocked");
    InterfaceErrorEditor editor (processor, error);

    EXPECT_EQ (editor.getError(), error);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 480, 160));
    EXPECT_MATCHES_REFERENCE_IMAGES (editor, "interface-error-editor");
}

} // namespace kobu::test
