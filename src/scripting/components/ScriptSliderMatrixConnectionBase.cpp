#include "scripting/components/ScriptSliderMatrixConnectionBase.h"

#include "core/modulation/GlobalModulationLinks.h"
#include "core/modules/Processor.h"

namespace kobu::ScriptingApi
{

Content::ScriptSlider::MatrixConnectionBase::MatrixConnectionBase (ScriptSlider& s, GlobalModulationLinks& c, const juce::String& id)
    : ControlledObject (s.getMainControllerOfComponent()),
      slider (&s),
      container (dynamic_cast<Processor*> (&c)),
      links (&c),
      matrixData (c.getMatrixConnectionData()),
      targetId (id)
{
}

Content::ScriptSlider::MatrixConnectionBase::~MatrixConnectionBase() = default;

} // namespace kobu::ScriptingApi
