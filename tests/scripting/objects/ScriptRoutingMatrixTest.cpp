// The routing-matrix handle on the sine generator's matrix: the stereo-pair rules of removing
// connections and sends, clearing, the channel queries and resizing.

#include "ModuleHandleTestHelpers.h"

#include "scripting/objects/ScriptRoutingMatrix.h"

namespace kobu::test
{

// Drives a script handle through evaluated expressions and checks the result against the sine
// generator's own matrix, so a call's return value and its effect on the routing are compared
// separately. Each test first compiles an onInit script that makes the handle, then changes the
// matrix through the handle or directly through matrix(). The state carries over from call to call
// within a test, so the expected values depend on the order of the calls. Both helpers reach the
// matrix through the sine module, so they need it alive.
class ScriptRoutingMatrixTest : public ModuleHandleTest
{
protected:
    RoutableProcessor::MatrixData& matrix()         { return sine->getMatrix(); }

    // Gives the destination of each source in source order, with -1 for a source that goes
    // nowhere: "0,-1" means that source 0 feeds channel 0 and source 1 is unconnected.
    juce::String connections()
    {
        juce::StringArray list;

        for (int s = 0; s < matrix().getNumSourceChannels(); ++s)
            list.add (juce::String (matrix().getConnectionForSourceChannel (s)));

        return list.joinIntoString (",");
    }
};

TEST_F (ScriptRoutingMatrixTest, TheRulesOfAStereoPairAndOfAFreeMatrix)
{
    compileOnInit ("const var m = Synth.getRoutingMatrix('Sine');");
    ASSERT_EQ (matrix().getNumSourceChannels(), 2);
    ASSERT_EQ (connections(), "0,1");

    // A row starts from the connections the row before it left, so rows cannot be reordered or
    // removed alone: the addConnection row restores the "0,1" that the removal above it broke.
    struct Step
    {
        bool pairMode;
        const char* call;
        bool expectedResult;
        const char* expectedConnections;
    };

    const Step steps[] = {
        { true,  "m.removeConnection(0, 0)", true,  "0,1" },    // the pair comes back
        { true,  "m.removeConnection(1, 5)", false, "0,1" },    // no such destination
        { true,  "m.removeConnection(2, 0)", false, "0,1" },    // no such source
        { false, "m.removeConnection(1, 0)", true,  "0,-1" },   // any destination in range
        { false, "m.addConnection(1, 1)",    true,  "0,1" },
        { false, "m.clear()",                false, "-1,-1" },  // undefined; nothing stays
        { true,  "m.clear()",                false, "0,1" },
    };

    for (const auto& s : steps)
    {
        // A limit of 2 selects the pair rules and -1 lifts the limit; it must be set before the
        // call, which behaves differently under each.
        matrix().setNumAllowedConnections (s.pairMode ? 2 : -1);
        // The cast turns the undefined result of clear() into false, so false in those rows does
        // not mean a refusal.
        EXPECT_EQ ((bool) eval (s.call), s.expectedResult) << s.call;
        EXPECT_EQ (connections(), s.expectedConnections) << s.call;
    }
}

TEST_F (ScriptRoutingMatrixTest, SendsOfAStereoPairKeepOnePerParity)
{
    compileOnInit ("const var m = Synth.getRoutingMatrix('Sine');\n"
                   "m.setNumChannels(4);\n");

    ASSERT_EQ (matrix().getNumSourceChannels(), 4);
    matrix().setNumAllowedConnections (2);

    // Sources 0 and 2 are both even, so the third call takes the send away from source 0, while
    // source 1 keeps its own.
    for (const auto* call : { "m.addSendConnection(0, 0)", "m.addSendConnection(1, 1)", "m.addSendConnection(2, 0)" })
        EXPECT_TRUE ((bool) eval (call)) << call;

    EXPECT_EQ (matrix().getSendForSourceChannel (0), -1) << "the other even send goes";
    EXPECT_EQ (matrix().getSendForSourceChannel (1), 1);
    EXPECT_EQ (matrix().getSendForSourceChannel (2), 0);

    EXPECT_TRUE ((bool) eval ("m.removeSendConnection(2, 0)"));
    EXPECT_EQ (matrix().getSendForSourceChannel (0), 0) << "the pair's even send comes back";
}

TEST_F (ScriptRoutingMatrixTest, ChannelQueriesResizingAndAGoneModule)
{
    compileOnInit ("const var m = Synth.getRoutingMatrix('Sine');\n"
                   "const var noMatrix = Synth.getRoutingMatrix('LFO');\n"
                   "m.setNumChannels(4);\n"
                   "const var fxMatrix = Synth.getRoutingMatrix('Gain');\n"
                   "fxMatrix.setNumChannels(6);\n");

    EXPECT_EQ (eval ("m.NumInputs"), juce::var (2)) << "the count when the handle was made";
    EXPECT_EQ (eval ("m.getNumSourceChannels()"), juce::var (4));
    EXPECT_EQ (gain->getMatrix().getNumSourceChannels(), 2) << "an effect's matrix is not resized";
    EXPECT_EQ (eval ("noMatrix.NumInputs"), juce::var (-1));
    EXPECT_EQ (eval ("noMatrix.getNumSourceChannels()"), juce::var (0));

    // Sources 0 and 1 go to 0 and 1, 2 and 3 nowhere.
    EXPECT_EQ (eval ("m.getSourceChannelsForDestination(0)"), juce::var (0));
    // Asking for destination -1 lists the unconnected sources, here 2 and 3.
    EXPECT_EQ (eval ("m.getSourceChannelsForDestination(-1)").size(), 2);
    EXPECT_EQ (eval ("m.getSourceChannelsForDestination(-1)[1]"), juce::var (3));
    EXPECT_EQ (eval ("m.getSourceChannelsForDestination([0, 1]).length"), juce::var (2));
    // An array of sources is answered element by element, and source 9, beyond the four channels,
    // gives -1.
    EXPECT_EQ (eval ("m.getDestinationChannelForSource([1, 3, 9])[0]"), juce::var (1));
    EXPECT_EQ (eval ("m.getDestinationChannelForSource([1, 3, 9])[2]"), juce::var (-1));

    eval ("m.setNumChannels(17)");
    EXPECT_EQ (matrix().getNumSourceChannels(), 4) << "illegal channel amount";

    EXPECT_EQ (eval ("m.getSourceGainValue(0)"), juce::var (0.0));

    // From here on matrix() must not be called; the script handle outlives the module and answers
    // with its fallbacks.
    removeAndDelete (root.get(), sine);

    EXPECT_FALSE ((bool) eval ("m.addConnection(0, 0)"));
    EXPECT_EQ (eval ("m.getDestinationChannelForSource(0)"), juce::var (-1));
    EXPECT_EQ (eval ("m.getNumSourceChannels()"), juce::var (0));
    EXPECT_EQ (takeConsole(), "");
}

} // namespace kobu::test
