#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class Processor;

/** The on-screen face of a script processor's interface: the component that shows the
    widgets of the processor's content.

    The interface panel of the plug-in's editor makes one for the interface script processor
    and lays it over its whole area. The widgets of the script components are not shown yet:
    the component paints the interface background (0xFF252525) and keeps the processor it
    was made for. Its name is "Content".
*/
class ScriptContentComponent : public juce::Component
{
public:
    /** For the script processor (held by weak reference). */
    explicit ScriptContentComponent (Processor* scriptProcessor);
    ~ScriptContentComponent() override;

    /** The script processor, or null when it is gone. */
    Processor* getScriptProcessor() const noexcept;

    void paint (juce::Graphics& g) override;

private:
    juce::WeakReference<Processor> ownerProcessor;

    JUCE_DECLARE_NON_COPYABLE (ScriptContentComponent)
};

} // namespace kobu
