// The filter part of a node: following the data object of its slot, announcing changes and
// its sample rate, and the record the display reads from it.

#include "nodegraph/data/FilterBase.h"

#include <gtest/gtest.h>

namespace vantra::data
{

namespace filterbasetest
{
    using FilterEventType = kobu::ComplexDataUIUpdaterBase::EventType;

    /** A node whose curve is a gain, all zero while disabled. */
    struct GainFilterNode : public filter_base
    {
        CoefficientData getDisplayCoefficients() const override
        {
            CoefficientData d;

            if (enabled)
            {
                d.coefficients = juce::IIRCoefficients (gain, 0.0, 0.0, 1.0, 0.0, 0.0);
                d.numStages = 1;
            }

            return d;
        }

        double gain = 0.5;
        bool enabled = true;
    };

    void deliverFilterEvent (kobu::FilterDataObject& d)
    {
        d.sendEvent (FilterEventType::DisplayIndex, d.getLastDisplayIndex(), juce::sendNotificationSync, true);
    }
} // namespace filterbasetest

using namespace filterbasetest;

TEST (FilterBase, TheNodeFollowsTheObjectOfItsSlot)
{
    kobu::FilterDataObject::Ptr first (new kobu::FilterDataObject()), second (new kobu::FilterDataObject());
    GainFilterNode node;

    // Without an object, announcements do nothing.
    EXPECT_EQ (node.getFilterDataObject(), nullptr);
    node.notifyCoefficientChange();
    node.setSampleRateOfData (48000.0);

    node.setExternalData (brel::ExternalData (first.get()), 0);
    node.setExternalData (brel::ExternalData (first.get()), 0);
    EXPECT_EQ (first->getNumFilters(), 1);

    node.setExternalData (brel::ExternalData (second.get()), 0);
    EXPECT_EQ (first->getNumFilters(), 0);
    EXPECT_EQ (second->getNumFilters(), 1);
    EXPECT_EQ (node.getFilterDataObject(), second.get());

    node.setSampleRateOfData (0.0);
    EXPECT_EQ (second->getSampleRate(), -1.0);
    node.setSampleRateOfData (48000.0);
    EXPECT_EQ (second->getSampleRate(), 48000.0);

    deliverFilterEvent (*second);
    EXPECT_FLOAT_EQ (second->getCoefficients (0).coefficients.coefficients[0], 0.5f);

    // A disabled node shows all-zero coefficients after its announcement.
    node.enabled = false;
    node.notifyCoefficientChange();
    EXPECT_EQ (second->getPendingEvent(), FilterEventType::DisplayIndex);
    deliverFilterEvent (*second);
    EXPECT_TRUE (second->getCoefficients (0).isOff());

    // An empty block detaches the node.
    node.setExternalData ({}, 0);
    EXPECT_EQ (second->getNumFilters(), 0);
    EXPECT_EQ (node.getFilterDataObject(), nullptr);
}

} // namespace vantra::data
