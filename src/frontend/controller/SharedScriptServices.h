#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "frontend/controller/CodeSettings.h"
#include "frontend/controller/KobuJavascriptPreprocessor.h"
#include "frontend/controller/NodePropertyRegistry.h"
#include "update/LambdaBroadcaster.h"
#include "complexdata/MultiChannelAudioBuffer.h"

#include <memory>

namespace juce
{
    class ApplicationCommandManager;
}

namespace kobu
{

/** The objects that every script engine and interface of one instance shares: the script
    globals, the object with the host's transport values, the cache of samples of multi-sample
    providers and their registry, the undo manager of the instance, a broadcaster of float values, the
    application command manager, the script preprocessor, the settings of the script code and the instance's
    reference to the node-property registry.
    A base of the main controller.
*/
class SharedScriptServices
{
public:
    SharedScriptServices();
    virtual ~SharedScriptServices();

    /** The object that every script engine of the instance shares as "Globals". */
    juce::DynamicObject* getGlobalVariableObject() noexcept         { return globalsObject.get(); }

    /** The object whose properties hold the host's transport values for scripts. */
    juce::DynamicObject* getPlayHeadObject() noexcept               { return playHeadObject.get(); }

    /** The cache of samples that multi-sample providers share. */
    MultiChannelAudioBuffer::XYZPool* getXYZPool() noexcept         { return xyzPool.get(); }

    /** The multi-sample providers that the audio-file buffers of this instance may use. Their
        creation functions are bound to this instance and forgotten when it goes.
    */
    MultiChannelAudioBuffer::MultiSampleRegistry* getMultiSampleRegistry() noexcept { return multiSampleRegistry.get(); }

    /** The undo manager of the instance (preset loads, matrix connections); cleared by the
        reset. 30000 units, at least 30 transactions.
    */
    juce::UndoManager* getUndoManager() noexcept                    { return &undoManager; }

    /** The application command manager of the instance's interface, made on the first call.
        Message thread.
    */
    juce::ApplicationCommandManager* getCommandManager();

    /** The preprocessor that the script engines of the instance share: null until the first
        engine stores the one it made.
    */
    KobuJavascriptPreprocessor* getScriptPreprocessor() const noexcept { return scriptPreprocessor.get(); }
    void setScriptPreprocessor (KobuJavascriptPreprocessor* p) noexcept;

    /** A broadcaster of float values for the interface; it starts without listeners. */
    LambdaBroadcaster<float>& getFloatBroadcaster() noexcept        { return floatBroadcaster; }

    /** The code editors' font size and the script engines' call-stack switch. */
    CodeSettings& getCodeSettings() noexcept                        { return codeSettings; }

protected:
    /** Empties the undo history and the script globals (a part of the controller's reset). */
    void clearSharedScriptObjects();

private:
    vantra::NodePropertyRegistry::ScopedReference nodePropertyRegistryReference;
    MultiChannelAudioBuffer::XYZPool::Ptr xyzPool { new MultiChannelAudioBuffer::XYZPool() };
    MultiChannelAudioBuffer::MultiSampleRegistry::Ptr multiSampleRegistry { new MultiChannelAudioBuffer::MultiSampleRegistry() };
    juce::DynamicObject::Ptr globalsObject { new juce::DynamicObject() };
    juce::DynamicObject::Ptr playHeadObject { new juce::DynamicObject() };
    juce::UndoManager undoManager { 30000, 30 };
    LambdaBroadcaster<float> floatBroadcaster;
    CodeSettings codeSettings;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    juce::ReferenceCountedObjectPtr<KobuJavascriptPreprocessor> scriptPreprocessor;

    JUCE_DECLARE_NON_COPYABLE (SharedScriptServices)
};

} // namespace kobu
