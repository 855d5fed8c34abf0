#pragma once

#include <juce_core/juce_core.h>

namespace vantra::modulation
{

/** JUCE's unit test of the record of externally modulated parameters ("Testing
    modulation::ParameterProperties", category "modulation"): slots follow the parameter
    order, the compact stream gives back the same record, and a stream without the marker
    changes nothing.

    The object that registers it with JUCE's list of tests is made when the library is loaded
    (in ParameterProperties.cpp, which every user of the record links).
*/
class ParameterPropertiesTest : public juce::UnitTest
{
public:
    ParameterPropertiesTest() : juce::UnitTest ("Testing modulation::ParameterProperties", "modulation") {}

    void runTest() override;
};

} // namespace vantra::modulation
