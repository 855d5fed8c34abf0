#pragma once

#include "scripting/api/PlaceholderApiObject.h"

#include <atomic>
#include <memory>

namespace kobu
{
class AudioRenderer;
class MainController;
class PatternSearch;
class ScriptBaseMidiProcessor;
}

namespace kobu::ScriptingApi
{

/** The script object "Engine": the scripts' entry to the services of the whole instance that
    belong to no single module: project and host information, tempo and unit conversions, note
    names, macros and the keyboard, system queries, JSON files, regular expressions and text
    helpers, the clipboard, encoded value trees and compressed JSON, and the objects that the
    engine makes for a script.

    Its table holds every method of the engine, in one order, with 59, 61, 18, 4 and 1 methods
    of 0 to 4 arguments. The method names are made once per process; building an Engine
    stores them into its fixed slots and allocates nothing per method. A method whose body is
    not here yet is a script error that names it ("Engine.createTimerObject() is not
    available yet"). The bodies live in the families of scripting/api/engine/.

    The Engine holds almost no state: its methods reach the main controller through the
    script processor that made it, at the moment of the call. Without one (a processor that
    has gone, or none at all) a query answers a neutral value and a change does nothing.

    "createFixObjectFactory" (prototype) gives a factory of fixed-layout records
    (fixobj::Factory); a prototype it cannot lay out gives a factory with an error text.

    "createDspNetwork" (id) gives the network of that id of a script module that holds
    networks, made (with an empty root container) when it has none of that id yet, and made the
    active one. "getDspNetworkReference" (module id, network id) finds an existing network of
    another module of the tree. Neither stops the script: a failure is reported silently
    (ConstScriptingObject::reportSilently()) and gives an empty value.

    The Engine also holds the pattern searcher of the script's callbacks on an audio thread
    (see ScriptRegex), made with it so that a search there allocates nothing.
*/
class Engine : public PlaceholderApiObject
{
public:
    /** The numbers of methods of 0 to 4 arguments. */
    static constexpr int numMethodsByArguments[] = { 59, 61, 18, 4, 1 };

    explicit Engine (ProcessorWithScriptingContent* processor);
    ~Engine() override;

    juce::Identifier getObjectName() const override;

    /** The main controller of the script processor, or null. */
    MainController* getMainController() const;

    /** The script processor as a script MIDI processor, or null (also once it is gone). */
    ScriptBaseMidiProcessor* getParentMidiProcessor() const;

    /** A new factory of records laid out as the prototype. */
    juce::var createFixObjectFactory (const juce::var& prototype);

    /** A script reference to the complex data of a module ("Table", "SliderPack", "AudioFile";
        "FilterCoefficients" and "DisplayBuffer" give void here) at the index, or void.
    */
    juce::var getComplexDataReference (const juce::String& dataType, const juce::String& moduleId, int index);

    /** The owning module's network of that id (made when missing), or an empty value. */
    juce::var createDspNetwork (const juce::String& id);

    /** The existing network of that id of the module with that id, or an empty value. */
    juce::var getDspNetworkReference (const juce::String& processorId, const juce::String& networkId);

    //==============================================================================
    /** The preview of script buffers (see EnginePreviewHandler.h). */
    class PreviewHandler;

    /** Stops the offline render that runs (without its final call) and starts one of the
        events, whose progress and result go to the function (see engine/AudioRenderer.h).
    */
    void renderAudio (const juce::var& eventList, const juce::var& finishFunction);

    /** Plays the buffers through the controller's preview (the handler is made on the first
        call and kept).
    */
    void playBuffer (const juce::var& buffers, const juce::var& stateFunction, double sampleRate);

    //==============================================================================
    /** The searcher for the pattern searches of an audio thread, while no other thread uses
        it (null otherwise). Give it back with releaseAudioThreadSearch().
    */
    PatternSearch* takeAudioThreadSearch() noexcept;
    void releaseAudioThreadSearch() noexcept;

private:
    ScriptBaseMidiProcessor* parentMidiProcessor = nullptr;
    std::unique_ptr<PatternSearch> audioThreadSearch;
    std::atomic<bool> audioThreadSearchInUse { false };
    std::unique_ptr<AudioRenderer> currentRenderer;
    std::unique_ptr<PreviewHandler> previewHandler;
    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace kobu::ScriptingApi
