#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{
class Chain;
class JavascriptProcessor;
class MainController;
class Processor;
}

namespace kobu::ApiHelpers
{

/** Adds modules to the module tree and removes them on behalf of scripts.

    Every change goes through the main controller's module handling
    (GlobalAsyncModuleHandler), which runs it with the voices killed: on the script thread at
    once, elsewhere on the loading thread, so that a module added from the message thread is
    returned before its chain holds it. The interface hears of the change afterwards.

    Neither kind of change is made on an audio thread: there both are refused with a script
    error (a thrown text) and nothing is created or removed.

    @code
    ModuleHandler handler (ownerSynth, scriptProcessor);
    auto* gain = handler.addModule (effectChain, "SimpleGain", "Gain", -1);  // appended
    handler.removeModule (gain);
    @endcode

    The handler keeps weak references to its parent module, through which it reaches the main
    controller, and to the script processor it works for, and owns nothing. The time that an
    addition waits for the voices is not the script's own: the script's time limit moves on by
    it (waitForKilledVoices()).
*/
class ModuleHandler
{
public:
    ModuleHandler (Processor* parentModule, JavascriptProcessor* scriptProcessor);
    ~ModuleHandler();

    /** The module of the chain whose id is `id`, or a new module of the type made by the
        chain's factory and handed to the main controller for insertion before the module at
        `index` (appended for an index outside the chain). Throws "Module with type X could not
        be generated." for a type the factory does not make or the chain refuses (its
        factory's constrainer), and refuses an audio thread.
    */
    Processor* addModule (Chain* chain, const juce::String& type, const juce::String& id, int index);

    /** Adds (or takes the chain's existing module of that id) a modulator that follows the
        source, a modulator inside a global modulator container, and connects it: a
        "GlobalVoiceStartModulator" for a voice-start source, else a
        "GlobalTimeVariantModulator" ("GlobalStaticTimeVariantModulator" when isStatic).
        Throws "Global Modulator does not exist", "The modulator you passed in is not a global
        modulator. You must specify a modulator in a Global Modulator Container", "Not a
        global modulator", "Global modulator can't be created" or "Can't connect to global
        modulator".
    */
    Processor* addAndConnectToGlobalModulator (Chain* chain, Processor* source, const juce::String& id, bool isStatic);

    /** Hands the module to the main controller's deferred removal; nothing for null. Throws
        "Effects can't be removed from the audio thread!" on an audio thread.
    */
    void removeModule (Processor* module);

    /** Waits for the voices to be killed, as a kill-state task that is open on the calling
        thread needs it: only the loading and the script thread wait, for at most 60 rounds of
        20 ms, and only while audio runs. The script's time limit moves on by the time the wait
        took (also when it gave up), so that the wait does not end the script. Any other
        thread, or a wait that times out, goes on without.
    */
    static void waitForKilledVoices (MainController& mc, JavascriptProcessor* script);

    /** The error texts of the audio-thread refusals. */
    static const char* getAddRefusal() noexcept     { return "Modules can't be added from the audio thread!"; }
    static const char* getRemoveRefusal() noexcept  { return "Effects can't be removed from the audio thread!"; }

private:
    MainController* getMainController() const noexcept;

    JavascriptProcessor* getScriptProcessor() const noexcept;

    juce::WeakReference<Processor> parent;
    juce::WeakReference<Processor> scriptProcessor;

    JUCE_DECLARE_NON_COPYABLE (ModuleHandler)
};

} // namespace kobu::ApiHelpers
