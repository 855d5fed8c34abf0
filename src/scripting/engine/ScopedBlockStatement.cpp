#include "scripting/engine/ScopedBlockStatement.h"

#include "frontend/controller/ControlledObject.h"
#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/Scope.h"
#include "scripting/processors/JavascriptProcessor.h"

namespace kobu
{

MainController* KobuJavascriptEngine::RootObject::ScopedBlockStatement::getMainController (const Scope& s)
{
    if (s.root == nullptr)
        return nullptr;

    // Every script processor is a module, which knows its controller.
    if (auto* controlled = dynamic_cast<ControlledObject*> (s.root->getSpecialData().processor))
        return controlled->getMainController();

    return nullptr;
}

} // namespace kobu
