// The interface side of the "envelope" family: the envelope displays with the shared editor
// map, and the AHDSR graph with the ring-buffer display factory, listed once by the product's
// editor at start-up.

#include "nodegraph/envelope/Factory.h"

#include "nodegraph/dsp/AhdsrBase.h"
#include "nodegraph/envelope/ui/AhdsrGraph.h"
#include "nodegraph/envelope/ui/FlexAndVoiceEditors.h"
#include "nodegraph/envelope/ui/ahdsr_display.h"
#include "nodegraph/envelope/ui/env_display.h"
#include "nodegraph/interpreted/ExtraComponentCreatorMap.h"
#include "complexdata/ui/RingBufferDisplayFactory.h"

#include <mutex>

namespace vantra::envelope
{

void Factory::installEditors()
{
    static std::once_flag installed;

    std::call_once (installed, []
    {
        kobu::RingBufferDisplayFactory::registerCreator (pimpl::ahdsr_base::displayPropertyType,
                                                         [] { return std::make_unique<kobu::AhdsrGraph>(); });

        ExtraComponentCreatorMap::CreatorList creators;
        creators["envelope.simple_ar"] = dynamic::env_display::createExtraComponent;
        creators["envelope.ahdsr"] = dynamic::ahdsr_display::createAhdsrDisplay;
        ui::addFlexAndVoiceEditors (creators);
        ExtraComponentCreatorMap::addCreators (creators);
    });
}

} // namespace vantra::envelope
