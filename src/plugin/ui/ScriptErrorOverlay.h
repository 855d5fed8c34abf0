#pragma once

#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/GlobalScriptCompileBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu
{

/** The overlay that tells the musician that the interface script failed to compile: without
    its script the interface shows only its stored controls, in the default look, and would
    say nothing of why.

    Over a darkened, blurred picture of the editor (the missing-samples overlay's, see
    DeactiveOverlay) it shows what failed, the file, the line and column and the message, and
    a button "Hide" that takes it away so that the interface under it can be used as it is.
    An interface whose script failed before it set its size is only 50 units high: there the
    text takes two lines at the left and the button sits at the right.

    It follows the compiles of the interface script (the first script MIDI processor): a failed
    compile shows it with that compile's error, a good one hides it. A failure from before the
    editor opened is shown at once. Message thread only.
*/
class ScriptErrorOverlay : public juce::Component,
                           public ControlledObject,
                           public GlobalScriptCompileListener,
                           private juce::AsyncUpdater
{
public:
    /** A compile error as the script engine writes it: "Interface.js: Line 3, column 12: Found
        ';' when expecting an expression" (the file and the place may be missing).
    */
    struct ScriptError
    {
        juce::String file;
        int line = 0, column = 0;
        juce::String message;

        static ScriptError fromText (const juce::String& errorText);

        /** "Interface.js, line 3, column 12" ("onInit, ..." without a file; empty without a place). */
        juce::String getLocationText() const;
    };

    explicit ScriptErrorOverlay (MainController* mc);
    ~ScriptErrorOverlay() override;

    //==============================================================================
    /** Shows the error of a failed compile (its text as the compile gave it); an error that
        names no file happened in the script file given (the external file that the interface
        script runs), if any.
    */
    void showError (const juce::String& errorText, const juce::String& scriptFile = {});

    /** Hides the overlay (the "Hide" button does this). */
    void hideError();

    /** True while an error is shown. */
    bool isShowingError() const noexcept                    { return showing; }

    const ScriptError& getError() const noexcept            { return error; }

    juce::Label& getDescriptionLabel() noexcept             { return *descriptionLabel; }
    juce::TextButton& getHideButton() noexcept              { return *hideButton; }

    /** The processed picture of the editor that paint() draws (null before it is made). */
    const juce::Image& getBackgroundImage() const noexcept  { return backgroundImage; }

    /** A good compile of the interface script hides the overlay, a failed one shows it. */
    void scriptWasCompiled (Processor* scriptProcessor) override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void handleAsyncUpdate() override;

    /** Shows the error of the interface script's last compile, or hides the overlay after a
        good one.
    */
    void followInterfaceScript();

    /** The text of the error: the title, the place and the message on lines of their own, or,
        for an overlay too low for that, the title with the place and the message on two.
    */
    juce::String getDescription (bool compact) const;

    ScriptError error;
    bool showing = false;

    juce::Image backgroundImage;

    std::unique_ptr<juce::LookAndFeel> overlayLookAndFeel;
    std::unique_ptr<juce::Label> descriptionLabel;
    std::unique_ptr<juce::TextButton> hideButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptErrorOverlay)
};

} // namespace kobu
