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
};

} // namespace kobu
