#pragma once

#include "core/midi/MidiProcessor.h"
#include "core/presets/FrontInterface.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu
{

/** "ScriptProcessor": a MIDI processor whose script reacts to notes, controllers and timers and
    builds an interface.

    One script processor of the module tree may declare itself the front interface (the script
    call "makeFrontInterface"): its content is then the instrument's interface, whose control
    values user presets store.

    Until the script engine is part of this build, the processor runs no script: it passes the
    events through and keeps its content, which it writes into its module state as a "Content"
    child and reads back from there.
*/
class JavascriptMidiProcessor : public MidiProcessor,
                                public JavascriptProcessor,
                                public ProcessorWithScriptingContent,
                                public FrontInterface
{
public:
    JavascriptMidiProcessor (MainController* mc, const juce::String& id);
    ~JavascriptMidiProcessor() override;

    juce::Identifier getType() const override                   { return "ScriptProcessor"; }
    juce::String getName() const override                       { return "Script Processor"; }
    juce::String getDescription() const override                { return "Script Processor"; }

    /** The number of interface controls. */
    int getNumAttributes() const override                       { return getNumScriptParameters(); }
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    void processKobuEvent (KobuEvent&) override                 {}

    /** The base state and the "Content" child with the control values. */
    juce::ValueTree storeAsValueTree() const override;

    /** The base state, then the control values of the "Content" child (when there is one). */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    /** The content's "Content" tree; an invalid tree without content. */
    juce::ValueTree exportInterfaceValues() const override;

    /** Restores the content's control values from the tree (nothing without content). */
    void restoreInterfaceValues (const juce::ValueTree& contentTree) override;

    /** The first script processor of the main controller's module tree that is the front
        interface, or null.
    */
    static JavascriptMidiProcessor* findFirstInModuleTree (MainController* mc);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptMidiProcessor)
    JUCE_DECLARE_NON_COPYABLE (JavascriptMidiProcessor)
};

} // namespace kobu
