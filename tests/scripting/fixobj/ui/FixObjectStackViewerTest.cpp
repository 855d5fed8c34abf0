// The live table of a record stack: its size and columns, which rows are in use, how changed
// values flash and fade, what it keeps after the stack is cleared or gone, and what it paints.

#include "../../processors/ScriptProcessorTestHelpers.h"

#include "scripting/api/DebugInformation.h"
#include "scripting/api/LambdaValueInformation.h"
#include "scripting/objects/fixobj/Factory.h"
#include "scripting/objects/fixobj/ui/StackViewer.h"
#include "support/DebugEntryPopup.h"

#include <gtest/gtest.h>

namespace kobu::test
{

using namespace kobu::fixobj;

/** A factory of the prototype, a stack of it and a record to insert. */
class FixObjectStackViewerTest : public ::testing::Test
{
protected:
    void makeStack (const char* prototypeJSON, int numElements)
    {
        factoryValue = juce::var (new Factory (nullptr, juce::JSON::parse (prototypeJSON)));
        factory = dynamic_cast<Factory*> (factoryValue.getObject());
        stackValue = factory->createArray (numElements, true);
        stack = dynamic_cast<Stack*> (stackValue.getObject());
        recordValue = factory->create();
        record = dynamic_cast<ObjectReference*> (recordValue.getObject());
        ASSERT_NE (stack, nullptr);
        ASSERT_NE (record, nullptr);
    }

    std::unique_ptr<Stack::Viewer> makeViewer()
    {
        Stack::installViewerCreator();
        std::unique_ptr<juce::Component> c (stack->createViewer (nullptr));
        auto* viewer = dynamic_cast<Stack::Viewer*> (c.get());

        if (viewer != nullptr)
            c.release();

        return std::unique_ptr<Stack::Viewer> (viewer);
    }

    static Stack::Viewer::Row& rowOf (Stack::Viewer& viewer, int index)
    {
        auto* row = viewer.rows.getUnchecked (index);

        if (row == nullptr)
            throw std::runtime_error ("no row");

        return *row;
    }

    juce::var factoryValue, stackValue, recordValue;
    Factory* factory = nullptr;
    Stack* stack = nullptr;
    ObjectReference* record = nullptr;
};

TEST_F (FixObjectStackViewerTest, OpensWithOneColumnPerMemberAndOneRowPerElement)
{
    struct Case { const char* prototype; int numElements; int width; int height; };

    const Case cases[] = {
        { "{\"a\": 1, \"b\": 0.5, \"c\": true}", 40, 332, 384 },
        { "{\"a\": 1}",                           3, 132, 72 },
        { "{\"a\": 1, \"b\": [1, 2]}",            16, 232, 384 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.prototype);
        makeStack (c.prototype, c.numElements);
        auto viewer = makeViewer();
        ASSERT_NE (viewer, nullptr);

        EXPECT_EQ (viewer->getName(), "FixObjectStack Viewer");
        EXPECT_EQ (viewer->getWidth(), c.width);
        EXPECT_EQ (viewer->getHeight(), c.height);
        EXPECT_EQ (viewer->rows.size(), c.numElements);
        EXPECT_EQ (viewer->columnNames.size(), factory->items.size());
        EXPECT_EQ (viewer->columnNames[0], "a");

        for (auto* row : viewer->rows)
        {
            EXPECT_FALSE (row->inUse);
            EXPECT_EQ (row->values[0], juce::var (1));
        }
    }
}

TEST_F (FixObjectStackViewerTest, ChangedValuesFlashAndSteadyOnesFadeOutOverTwentyTicks)
{
    makeStack ("{\"x\": 0, \"y\": 0.0}", 4);
    auto viewer = makeViewer();
    ASSERT_NE (viewer, nullptr);

    record->getMember ("x")->setValue (1);
    ASSERT_TRUE (stack->insert (recordValue));

    auto* inserted = stack->getElement (0);

    for (int tick = 0; tick < 5; ++tick)
    {
        inserted->getMember ("x")->setValue (100 + tick);
        viewer->timerCallback();

        EXPECT_TRUE (rowOf (*viewer, 0).inUse);
        EXPECT_FALSE (rowOf (*viewer, 1).inUse);
        EXPECT_EQ (rowOf (*viewer, 0).flash.getReference (0), 1.0f) << "tick " << tick;
        EXPECT_EQ ((int) rowOf (*viewer, 0).values.getReference (0), 100 + tick);
    }

    // x stops changing: its flash fades to 0 over 20 ticks and stays there.
    for (int tick = 1; tick <= 25; ++tick)
    {
        viewer->timerCallback();
        EXPECT_NEAR (rowOf (*viewer, 0).flash.getReference (0), juce::jmax (0.0f, 1.0f - 0.05f * (float) tick), 1.0e-4f) << "tick " << tick;
    }

    EXPECT_EQ (rowOf (*viewer, 0).flash.getReference (0), 0.0f);
}

TEST_F (FixObjectStackViewerTest, AfterClearNoRowIsInUseAndTheValuesStay)
{
    makeStack ("{\"x\": 0}", 4);
    auto viewer = makeViewer();
    ASSERT_NE (viewer, nullptr);

    record->getMember ("x")->setValue (7);
    stack->insert (recordValue);
    record->getMember ("x")->setValue (8);
    stack->insert (recordValue);
    viewer->timerCallback();

    EXPECT_TRUE (rowOf (*viewer, 1).inUse);
    EXPECT_EQ ((int) rowOf (*viewer, 1).values.getReference (0), 8);

    stack->clear();
    viewer->timerCallback();

    for (auto* row : viewer->rows)
        EXPECT_FALSE (row->inUse);

    EXPECT_EQ ((int) rowOf (*viewer, 0).values.getReference (0), 7);
    EXPECT_EQ ((int) rowOf (*viewer, 1).values.getReference (0), 8);
}

TEST_F (FixObjectStackViewerTest, ATickAfterTheStackIsGoneChangesNothing)
{
    makeStack ("{\"x\": 0}", 2);
    auto viewer = makeViewer();
    ASSERT_NE (viewer, nullptr);

    record->getMember ("x")->setValue (3);
    stack->insert (recordValue);
    viewer->timerCallback();

    stackValue = juce::var();
    factoryValue = juce::var();     // the factory held the stack: now both are gone
    stack = nullptr;

    viewer->timerCallback();
    EXPECT_TRUE (rowOf (*viewer, 0).inUse);
    EXPECT_EQ ((int) rowOf (*viewer, 0).values.getReference (0), 3);
}

TEST_F (FixObjectStackViewerTest, CellTextsAreLiteralsOfTheMemberType)
{
    struct Case { juce::var value; int type; const char* text; };

    const Case cases[] = {
        { 2.0,   fixobj::Float,   "2.f" },
        { 0.25,  fixobj::Float,   "0.25f" },
        { -3,    fixobj::Integer, "-3" },
        { true,  fixobj::Boolean, "1" },
        { false, fixobj::Boolean, "0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Stack::Viewer::getCellText (c.value, c.type), juce::String (c.text));
}

TEST_F (FixObjectStackViewerTest, CellsUseAMonospacedFontForMenlo)
{
    const auto font = Stack::Viewer::getCellFont();

    ASSERT_NE (font.getTypefacePtr(), nullptr) << "\"Menlo\" must name an embedded face on every platform";
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);

    // Digits, a narrow and a wide letter take the same width, as in a column of numbers.
    const auto width = font.getStringWidthFloat ("0000");
    EXPECT_GT (width, 0.0f);

    for (const char* text : { "1111", "iiii", "WWWW", "-.f5" })
        EXPECT_FLOAT_EQ (font.getStringWidthFloat (text), width) << text;
}

TEST_F (FixObjectStackViewerTest, RowsInUseAndFlashingCellsPaintBrighter)
{
    makeStack ("{\"x\": 0}", 3);
    auto viewer = makeViewer();
    ASSERT_NE (viewer, nullptr);

    record->getMember ("x")->setValue (5);
    stack->insert (recordValue);
    viewer->timerCallback();                       // row 0 in use, flashing at full strength

    juce::Image image (juce::Image::ARGB, viewer->getWidth(), viewer->getHeight(), true);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        viewer->paint (g);
    }

    // A corner of each cell (away from the centred text): flash, in use, not in use.
    const auto brightness = [&image] (int row)
    {
        return image.getPixelAt (Stack::Viewer::indexWidth + 3, Stack::Viewer::rowHeight * (row + 1) + 3).getBrightness();
    };

    EXPECT_GT (brightness (0), brightness (1) + 0.2f);
    EXPECT_GT (brightness (1), 0.0f);

    // Once the flash has faded, the row in use is still a little brighter than the others.
    for (int i = 0; i < 20; ++i)
        viewer->timerCallback();

    juce::Image faded (juce::Image::ARGB, viewer->getWidth(), viewer->getHeight(), true);

    {
        juce::Graphics g (faded);
        g.fillAll (juce::Colours::black);
        viewer->paint (g);
    }

    const auto at = [&faded] (int row)
    {
        return faded.getPixelAt (Stack::Viewer::indexWidth + 3, Stack::Viewer::rowHeight * (row + 1) + 3).getBrightness();
    };

    EXPECT_GT (at (0), at (1));
}

TEST_F (FixObjectStackViewerTest, TheWatchTablePopupOfAStackIsItsViewer)
{
    makeStack ("{\"a\": 1, \"b\": 0.5}", 3);
    Stack::installViewerCreator();

    juce::Component requester;
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &requester, &requester, juce::Time(), {}, juce::Time(), 1, false);

    // Through the row of the watch table, as the debugger asks for it.
    const juce::var held (stack);
    DebugInformationBase::Ptr entry (new LambdaValueInformation ([held] { return held; }, "s", {}, 1, {}));
    std::unique_ptr<juce::Component> popup (entry->createViewerComponent (click, &requester));

    auto* viewer = dynamic_cast<Stack::Viewer*> (popup.get());
    ASSERT_NE (viewer, nullptr) << "the stack's popup is its viewer";
    EXPECT_EQ (viewer->rows.size(), 3);
    EXPECT_EQ (viewer->columnNames, (juce::StringArray { "a", "b" }));

    // Without a creator (an engine without interface) there is no popup. The debugger's own
    // popup creators (a JSON view of any object) are the interface's too: an earlier test of
    // this process may have installed them.
    const auto interfaceCreators = DebugInformation::getPopupCreators();
    DebugInformation::setPopupCreators ({});
    Stack::setViewerCreator (nullptr);
    EXPECT_EQ (std::unique_ptr<juce::Component> (entry->createViewerComponent (click, &requester)), nullptr);
    DebugInformation::setPopupCreators (interfaceCreators);
}

// The viewer of a script's stack, opened from its watch-table row, after the script was
// compiled again: it shows the new script's stack of the same name.
TEST_F (ScriptProcessorTest, AStackViewerFindsTheStackOfTheRecompiledScript)
{
    Stack::installViewerCreator();

    const auto compileWith = [this] (int value)
    {
        setCallback (Callback::onInit, "const var f = Engine.createFixObjectFactory({ x: 0 });\n"
                                       "const var s = f.createStack(4);\n"
                                       "const var r = f.create();\n"
                                       "r.x = " + juce::String (value) + ";\n"
                                       "s.insert(r);\n");
        const auto result = compile();
        ASSERT_TRUE (result.r.wasOk()) << result.r.getErrorMessage();
    };

    compileWith (5);

    juce::Component requester;
    auto popup = openDebugEntryPopup (*script->getScriptEngine(), "s", requester);

    auto* viewer = dynamic_cast<Stack::Viewer*> (popup.get());
    ASSERT_NE (viewer, nullptr) << "the popup of the stack's row";

    // It reads under the lock of the processor's debug information, which a compile holds
    // while it replaces the entries.
    EXPECT_EQ (&viewer->getDebugLock(), &script->getDebugLock());

    viewer->timerCallback();
    ASSERT_TRUE (viewer->rows[0]->inUse);
    EXPECT_EQ ((int) viewer->rows[0]->values[0], 5);

    compileWith (9);
    viewer->timerCallback();
    EXPECT_TRUE (viewer->rows[0]->inUse);
    EXPECT_EQ ((int) viewer->rows[0]->values[0], 9) << "the new script's stack";

    popup.reset();
    Stack::setViewerCreator (nullptr);
}

} // namespace kobu::test
