#pragma once

#include <juce_core/juce_core.h>

namespace vantra { class DspNetwork; }

namespace kobu
{

class ProcessorWithScriptingContent;

/** The parameters of a script module that may host a node network: the root parameters of the
    network when the module names one (its active network, say), else the controls of its
    interface content. Names that are no valid identifier name no parameter.
*/
struct ScriptModuleParameters
{
    static int getNumParameters (vantra::DspNetwork* network, ProcessorWithScriptingContent& content);

    /** The index of the first parameter of that name, -1 when there is none. */
    static int getParameterIndex (vantra::DspNetwork* network, ProcessorWithScriptingContent& content, const juce::String& name);

    static juce::Identifier getParameterName (vantra::DspNetwork* network, const ProcessorWithScriptingContent& content, int index);

    /** The network when it forwards its controls to its parameters, else null. */
    static vantra::DspNetwork* getForwardingNetwork (vantra::DspNetwork* network) noexcept;

    /** The value of the network parameter (through the network's parameter handler) or of
        the content control of the index.
    */
    static float getAttribute (vantra::DspNetwork* network, ProcessorWithScriptingContent& content, int index);
    static void setAttribute (vantra::DspNetwork* network, ProcessorWithScriptingContent& content, int index, float newValue);

    /** The value of the network's root parameter of the index (0 past the last one), or of the
        content control without a network.
    */
    static float getRootParameterValue (vantra::DspNetwork* network, ProcessorWithScriptingContent& content, int index);

    /** Sends the value to the root parameter's dynamic parameter (nothing for an index without
        one), or applies it to the content control without a network.
    */
    static void setRootParameterValue (vantra::DspNetwork* network, ProcessorWithScriptingContent& content, int index, float newValue);
};

} // namespace kobu
