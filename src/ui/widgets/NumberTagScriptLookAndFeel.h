#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

class MainController;

//==============================================================================
/**
    The look-and-feel through which the number tags of bound widgets are drawn: one scripted
    look-and-feel (a script's "drawNumberTag" paints the tag, else the framework's badge) per
    main controller, shared by the tags of all its widgets.

    A widget holds a pointer from getFor() for as long as its tag may paint; the object goes
    with the last pointer to it, and a later getFor() makes a new one. The scripted
    look-and-feel keeps nothing of its own for a tag (it asks the controller's script object
    at each paint and forgets a tag when the tag is deleted), so that the tags of one
    controller draw exactly as they did with one object each.

    Message thread only.

    @code
    auto shared = NumberTagScriptLookAndFeel::getFor (mc);
    tag.setLookAndFeel (&shared->get());
    @endcode
*/
class NumberTagScriptLookAndFeel : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NumberTagScriptLookAndFeel>;

    /** The object of the controller, made when it has none. */
    static Ptr getFor (MainController& mc);

    ~NumberTagScriptLookAndFeel() override;

    juce::LookAndFeel& get() noexcept                   { return *lookAndFeel; }
    MainController& getMainController() const noexcept  { return mainController; }

private:
    explicit NumberTagScriptLookAndFeel (MainController& mc);

    MainController& mainController;
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (NumberTagScriptLookAndFeel)
};

} // namespace kobu
