// A runtime target follows the source of its type and index: other sources and a second
// connect are ignored, only the followed source's disconnect disconnects it, a refused
// disconnect leaves it connected, and every message that is not ignored tells the target.

#include "nodegraph/network/RuntimeTarget.h"

#include <gtest/gtest.h>

namespace kobu::runtime_target
{

namespace
{
    struct Source : public source_base
    {
        Source (int t, int i) : type (t), index (i) {}

        int getRuntimeHash() const override     { return index; }
        int getType() const override            { return type; }

        int type, index;
    };

    // Overrides only the notification, so the type 4 and index 1 that the tests treat as a match
    // come from target_base.
    struct Target : public target_base
    {
        void connectionChanged() override       { ++numChanges; }
        int numChanges = 0;
    };

    // Counts calls of accept in either role, since messageFrom also uses it as the default
    // disconnect function. It is shared by the tests, so a test that reads it has to reset it
    // first.
    int numConnects = 0;

    bool accept (source_base*, target_base*)    { ++numConnects; return true; }
    bool refuse (source_base*, target_base*)    { return false; }

    // The message keeps the address of s, so the source must outlive every use of the connection.
    connection messageFrom (Source& s, ConnectionFunction disconnect = accept)
    {
        connection c;
        c.connectFunction = accept;
        c.disconnectFunction = disconnect;
        c.data[3] = 7;
        c.source = &s;
        return c;
    }
} // namespace

TEST (RuntimeTargets, OnlyTheSourceOfTheTypeAndIndexConnects)
{
    Target t;
    // otherIndex matches by type alone and otherType by index alone; global matches by both.
    Source otherIndex (4, 2), otherType (3, 1), global (4, 1);
    numConnects = 0;

    t.handleConnectionMessage (true, messageFrom (otherIndex));
    t.handleConnectionMessage (true, messageFrom (otherType));
    t.handleConnectionMessage (true, connection {});
    EXPECT_FALSE (t.isConnected());
    EXPECT_EQ (t.numChanges, 0) << "ignored messages tell nothing";

    t.handleConnectionMessage (true, messageFrom (global));
    EXPECT_TRUE (t.isConnected());
    EXPECT_EQ (t.getCurrentConnection().data[3], 7) << "the data is copied";
    EXPECT_EQ (numConnects, 1);
    EXPECT_EQ (t.numChanges, 1);

    // Same type and index as global, so only the object's address tells the two apart.
    Source second (4, 1);
    t.handleConnectionMessage (true, messageFrom (second));
    EXPECT_EQ (t.getCurrentConnection().source, &global) << "a second connect from such a source is ignored";
    EXPECT_EQ (t.numChanges, 1);

    t.handleConnectionMessage (false, messageFrom (second));
    EXPECT_EQ (t.getCurrentConnection().source, &global) << "the ignored source's disconnect leaves the followed one";
    // Unlike the ignored second connect, which left the count at 1, this disconnect notifies
    // although the connection stays.
    EXPECT_EQ (t.numChanges, 2);

    t.handleConnectionMessage (false, messageFrom (global));
    EXPECT_FALSE (t.isConnected());
}

TEST (RuntimeTargets, ARefusedDisconnectLeavesTheTargetConnected)
{
    Target t;
    Source global (4, 1);

    t.handleConnectionMessage (true, messageFrom (global, refuse));
    t.handleConnectionMessage (false, messageFrom (global, refuse));
    EXPECT_TRUE (t.isConnected());
    EXPECT_EQ (t.numChanges, 2) << "the notification runs also when a function refuses";

    // The connect message above carried refuse and this one carries accept, so a successful
    // disconnect shows that the function in the disconnect message decides, not the one kept from
    // connecting.
    t.handleConnectionMessage (false, messageFrom (global));
    EXPECT_FALSE (t.isConnected());
    EXPECT_EQ (t.numChanges, 3);
}

} // namespace kobu::runtime_target
