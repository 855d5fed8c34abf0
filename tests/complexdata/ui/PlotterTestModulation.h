#pragma once

#include "core/modulation/Modulation.h"

namespace kobu::test
{

/** The smallest modulation: a gain modulation of no module, which a test feeds its plotter
    through as block computation does (Modulation::pushToPlotter()).
*/
struct PlotterTestModulation : public Modulation
{
    PlotterTestModulation() : Modulation (Gain) {}
    Processor* getOwnerModule() override                { return nullptr; }
};

} // namespace kobu::test
