#pragma once

#include "scripting/processors/ProcessorWithScriptingContent.h"

namespace kobu::test
{

/** A script processor's content side without a module or a main controller: what a "Libraries"
    object needs for its methods when a bare interpreter runs the script.
*/
struct ScriptContentStandIn : public ProcessorWithScriptingContent
{
    ScriptContentStandIn() : ProcessorWithScriptingContent (nullptr) {}

    int getOnControlCallbackIndex() const override      { return 0; }
};

} // namespace kobu::test
