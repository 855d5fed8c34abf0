// The table editor of the modulation matrix: rows follow the connections of the container's
// matrix data (queued), a target filter keeps the others out, the search filters the rows
// once after the typing stops, and the widgets of a row write their properties through the
// control undo manager and show what the tree holds.

#include "MatrixTestHelpers.h"

#include "complexdata/ui/ModPlotter.h"
#include "complexdata/ui/RingBufferComponentBase.h"
#include "modules/modulators/ui/mpe/MatrixContent.h"
#include "modules/modulators/ui/mpe/MatrixContentRow.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "support/ScriptControls.h"

#include <utility>
#include <vector>

namespace kobu::test
{

// Builds MatrixContent tables over the container's connection tree and checks rows, layout, search
// and the widgets of a row. The usual path is connect(), makeTable(), deliver(): a table starts
// without rows and gets one for each matching connection when the queued listener runs, so a row
// may be fetched only after that. In the other direction a widget set with a synchronous
// notification has written its property at once. Tests that need a style sheet put the table under
// a MatrixRoot and delete it through that root.
class TableMatrixTest : public MatrixEditorTest
{
protected:
    std::unique_ptr<MatrixContent> makeTable (const juce::String& filter = {})
    {
        auto t = std::make_unique<MatrixContent> (&mc, filter);
        // The width of 1000 is what the layout test counts from. Without a CSS root above it the
        // table uses its fixed layout.
        t->setSize (1000, 400);
        return t;
    }

    static juce::StringArray targetsOf (MatrixContent& t)
    {
        juce::StringArray ids;

        // Goes by row index, so the result also tells the order; a row without target contributes
        // an empty string.
        for (int i = 0; i < t.getNumRows(); ++i)
            ids.add (t.getRow (i)->getTargetId());

        return ids;
    }
};

TEST_F (TableMatrixTest, RowsFollowTheConnectionsInChildOrderAndOnlyAfterTheQueuedDelivery)
{
    // "Cutoff" appears twice on purpose: two connections to one target give two rows, so a row
    // cannot be identified by its target.
    connect ("Cutoff", 0);
    connect ("Pitch", 1);
    connect ("Cutoff", 2);

    auto table = makeTable();
    EXPECT_EQ (table->getNumRows(), 0) << "rows come with the listener's first delivery";

    deliver();
    EXPECT_EQ (targetsOf (*table), juce::StringArray ({ "Cutoff", "Pitch", "Cutoff" }));

    // Removing the middle connection removes exactly its row; the others keep their widgets.
    auto* first = table->getRow (0);
    auto* last = table->getRow (2);
    // Child 1 is the connection of "Pitch", between the two of "Cutoff".
    data().removeChild (1, nullptr);
    deliver();

    ASSERT_EQ (table->getNumRows(), 2);
    // The pointers are compared, not the texts: rows that were rebuilt would show the same targets
    // but would have lost the state of their widgets.
    EXPECT_EQ (table->getRow (0), first);
    EXPECT_EQ (table->getRow (1), last);
}

TEST_F (TableMatrixTest, ATargetFilterGivesRowsOnlyToItsTargetsConnections)
{
    auto table = makeTable ("Cutoff");
    // Delivered while the tree is still empty, so the connections below arrive as additions to a
    // running table.
    deliver();

    auto other = connect ("Pitch", 0);
    connect ("Cutoff", 1);
    deliver();

    ASSERT_EQ (targetsOf (*table), juce::StringArray ({ "Cutoff" }));
    EXPECT_FALSE (table->getRow (0)->targetSelector.isEnabled()) << "the filtered table fixes the target";

    // The removed connection is child 0 of the tree, while row 0 belongs to "Cutoff". Taking the
    // row by the child's index would remove the wrong one.
    data().removeChild (other, nullptr);
    deliver();
    EXPECT_EQ (table->getNumRows(), 1);
}

TEST_F (TableMatrixTest, WithoutCSSTheRowsLie58PixelsApartUnderA32PixelSearchBar)
{
    for (int i = 0; i < 3; ++i)
        connect ("Cutoff", i);

    auto table = makeTable();
    deliver();

    EXPECT_EQ (table->searchBar.getHeight(), 32);
    ASSERT_EQ (table->getNumRows(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (table->getRow (i)->getY(), 58 * i) << "row " << i;
        EXPECT_EQ (table->getRow (i)->getHeight(), 58);
    }

    // Three rows of 58 give 174 pixels, without gaps and without the search bar.
    EXPECT_EQ (table->getContent().getHeight(), 3 * 58);
    // The scroll bar's thickness is kept free even though three rows fit into the height of 400.
    EXPECT_EQ (table->getRow (0)->getWidth(), 1000 - MatrixContent::scrollBarThickness);

    // The fixed row layout: selectors 10 pixels down, the aux slider and the switch unplaced.
    auto* row = table->getRow (0);
    EXPECT_EQ (row->sourceSelector.getBounds(), juce::Rectangle<int> (0, 10, 128, 28));
    // The sum is 386: widths of 128, 128 and 100 lie to the left, each followed by a gap of 10.
    // The slider begins at the top of the row and its 48 pixels leave 10 of the 58 free.
    EXPECT_EQ (row->intensitySlider.getBounds(), juce::Rectangle<int> (128 + 10 + 128 + 10 + 100 + 10, 0, 128, 48));
    EXPECT_TRUE (row->auxIntensitySlider.getBounds().isEmpty());
    EXPECT_TRUE (row->invertedButton.getBounds().isEmpty());
}

TEST_F (TableMatrixTest, SeveralKeysWithinTheDelayFilterOnceIgnoringCase)
{
    connect ("Cutoff", 0);
    connect ("Pitch", 1);

    auto table = makeTable();
    deliver();

    // A row of the matrix that counts the searches it is given.
    struct CountingRow : public MatrixBase::RowBase
    {
        // The row stands for no matrix, hence the null; what the search asks of a row is answered
        // by the overrides below.
        CountingRow() : RowBase (nullptr) {}
        juce::String getTargetId() const override               { return "Cutoff"; }
        void applySearch (bool matches, const juce::String& text) override
        {
            // Keeps the text together with the verdict: "pit-" is a search for "pit" that did not
            // match.
            texts.add (text + (matches ? "+" : "-"));
            // The base still runs, so the counting row behaves in the search as an ordinary one
            // does.
            RowBase::applySearch (matches, text);
        }
        int getNumSliders() const override                      { return 0; }
        MatrixBase::IntensitySlider* getSlider (int) override   { return nullptr; }
        int getSourceIndex (int) const override                 { return 0; }
        int getSliderMode (int) const override                  { return 0; }
        int getDefaultHeight() const override                   { return 10; }
        juce::StringArray texts;
    } counter;

    // Being a child of the content is enough to be given the searches; the row belongs to no
    // connection.
    table->getContent().addAndMakeVisible (counter);

    table->searchBar.showEditor();
    auto* editor = table->searchBar.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    // The three changes follow each other without the message loop running in between, so they all
    // fall within one delay.
    for (const char* typed : { "P", "PI", "PIT" })
        editor->setText (typed, true);

    ASSERT_TRUE (runMessageLoopUntil ("the search to run", [&] { return ! counter.texts.isEmpty(); }));
    // Waits for more than another full delay after the first search. A second search started by an
    // earlier key would have time to arrive and be counted.
    runMessageLoopFor (MatrixBase::SearchBar::searchDelayMilliseconds + 100);

    // The counting row's target is "Cutoff", which does not contain "pit", hence the minus.
    EXPECT_EQ (counter.texts, juce::StringArray ({ "pit-" })) << "one search, with the final text in lower case";
    EXPECT_FALSE (table->getRow (0)->isVisible()) << "Cutoff";
    EXPECT_TRUE (table->getRow (1)->isVisible()) << "Pitch";

    table->searchBar.hideEditor (true);
    // The counter is a local object that the content does not own, so it is taken out before it
    // goes out of scope.
    table->getContent().removeChildComponent (&counter);
}

TEST_F (TableMatrixTest, SearchMatchesTargetsOrSourceTextsAndClearingShowsEveryRow)
{
    connect ("Cutoff", 0);  // LFO
    connect ("Pitch", 1);   // Env
    connect ("", 2);        // Vel, no target

    auto table = makeTable();
    deliver();

    struct Case { const char* text; bool visible[3]; };

    // Each text is tried against the target id and the source text of a row. The case that hides
    // everything must stay last, because the check of the content height after the loop relies on
    // it.
    const Case cases[] = {
        { "",       { true, true, true } },
        { "cUtOfF", { true, false, false } },
        { "env",    { false, true, false } },   // the source text of the second row
        { "vel",    { false, false, true } },   // an empty target never matches, its source does
        { "zzz",    { false, false, false } },
    };

    for (const auto& c : cases)
    {
        // updateSearch() is given lower case, as the typing path delivers it, so "cUtOfF" arrives
        // as "cutoff".
        table->searchBar.updateSearch (juce::String (c.text).toLowerCase());

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (table->getRow (i)->isVisible(), c.visible[i]) << "'" << c.text << "' row " << i;
    }

    EXPECT_EQ (table->getContent().getHeight(), 0) << "a search that hides every row leaves no content";

    // The searches above bypassed the editor, so the text and the visible button that typing would
    // have left behind are set up by hand.
    table->searchBar.setText ("zzz", juce::dontSendNotification);
    table->searchBar.clearButton.setVisible (true);
    // triggerClick() only posts the click. The message loop has to run before its effect can be
    // seen, hence the wait on the next line.
    table->searchBar.clearButton.triggerClick();
    EXPECT_TRUE (runMessageLoopUntil ("the clear button to hide", [&] { return ! table->searchBar.clearButton.isVisible(); }));

    EXPECT_FALSE (table->searchBar.clearButton.isVisible());
    EXPECT_TRUE (table->searchBar.getText().isEmpty());

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (table->getRow (i)->isVisible()) << i;
}

TEST_F (TableMatrixTest, ANewConnectionShowsNoSourceAndDisablesWhatNeedsOne)
{
    auto table = makeTable();
    deliver();
    // Source -1 and an empty target are the state of a connection that has not been set up yet.
    MatrixIds::Helpers::addConnection (data(), juce::String(), -1);
    deliver();

    ASSERT_EQ (table->getNumRows(), 1);
    auto& row = *table->getRow (0);

    EXPECT_EQ (row.sourceSelector.getText(), "No connection");
    EXPECT_EQ (row.auxSourceSelector.getText(), "No connection");
    // Id 0 is JUCE's value for a combo box without a selection; the item "No connection" has id 1,
    // so the two can be told apart.
    EXPECT_EQ (row.targetSelector.getSelectedId(), 0) << "an empty target is no item";
    EXPECT_FALSE (row.intensitySlider.isEnabled());
    EXPECT_FALSE (row.auxSourceSelector.isEnabled());
    // The aux selector is disabled and also taken out of the layout, which is a separate flag kept
    // per child.
    EXPECT_TRUE (row.childInfo[&row.auxSourceSelector].forceHide);
    EXPECT_FALSE (row.auxIntensitySlider.isEnabled());
    EXPECT_EQ (row.auxIntensitySlider.pseudoState, (int) simple_css::PseudoClassType::Empty);

    // Choosing a source enables the slider and shows the aux selector again.
    row.sourceSelector.setSelectedId (3, juce::sendNotificationSync);   // "Env"
    deliver();

    // The item ids start at 1 and the first item is "No connection", so the source index is the id
    // minus 2: id 3 gives 1, which is "Env".
    EXPECT_EQ ((int) row.data[MatrixIds::SourceIndex], 1);
    EXPECT_TRUE (row.intensitySlider.isEnabled());
    EXPECT_TRUE (row.auxSourceSelector.isEnabled());
    EXPECT_FALSE (row.childInfo[&row.auxSourceSelector].forceHide);
}

TEST_F (TableMatrixTest, SelectorsWriteTheirPropertiesThroughTheUndoManager)
{
    // The values index the array boxes in the loop below, so both must keep the same order.
    enum Column { Source, Target, ModeColumn, AuxSource };

    // "No connection" writes -1 or the text itself; the container then drops the connection,
    // and undoing brings both back.
    struct Case { const char* name; Column column; const char* item; juce::Identifier id; juce::var expected; };

    const Case cases[] = {
        { "source 'No connection' writes -1", Source, "No connection", MatrixIds::SourceIndex, -1 },
        { "source Vel",                       Source, "Vel", MatrixIds::SourceIndex, 2 },
        { "target 'No connection' writes the text", Target, "No connection", MatrixIds::TargetId, "No connection" },
        { "target Pitch",                     Target, "Pitch", MatrixIds::TargetId, "Pitch" },
        { "mode Unipolar",                    ModeColumn, "Unipolar", MatrixIds::Mode, 1 },
        { "aux source LFO",                   AuxSource, "LFO", MatrixIds::AuxIndex, 0 },
    };

    for (const auto& k : cases)
    {
        // Each case starts from a single fresh connection. The clearing bypasses the undo manager,
        // so it cannot be brought back by the undo of a case.
        data().removeAllChildren (nullptr);
        auto c = connect ("Cutoff", 0);
        auto table = makeTable();
        deliver();
        ASSERT_EQ (table->getNumRows(), 1) << k.name;
        auto& row = *table->getRow (0);

        juce::ComboBox* boxes[] = { &row.sourceSelector, &row.targetSelector, &row.modeSelector, &row.auxSourceSelector };
        auto* box = boxes[k.column];
        // A box carries the id of its property as its name, which leads to its item list. The item
        // id is the index plus 1, since 0 would select nothing: "Vel" has index 3 and id 4.
        const auto itemIndex = row.itemLists[juce::Identifier (box->getName())].indexOf (k.item);
        ASSERT_GE (itemIndex, 0) << k.name;

        // Everything the selection causes goes into a transaction of its own, so the single undo
        // below returns exactly to this point.
        undo().beginNewTransaction();
        const auto before = c[k.id];
        box->setSelectedId (itemIndex + 1, juce::sendNotificationSync);
        // c shares the tree's node, so the property can still be read here after the container has
        // dropped the connection.
        EXPECT_EQ (c[k.id], k.expected) << k.name;

        undo().undo();
        EXPECT_EQ (c[k.id], before) << k.name << " is undone";
        // ValueTree compares by node, not by content, so this asks whether the connection is back
        // in the container's own tree. A copy of that tree would not pass.
        EXPECT_EQ (c.getParent(), data()) << k.name << ": the connection is back";
        undo().clearUndoHistory();
        // Hands over the changes of the undo while the table of this case still exists.
        deliver();
    }
}

TEST_F (TableMatrixTest, TheAuxSliderIsNotMovedWhileHeldAndTheSwitchWritesInverted)
{
    auto c = connect ("Cutoff", 0);
    // With aux source 1 the row has something for its aux slider to control before the table is
    // built.
    c.setProperty (MatrixIds::AuxIndex, 1, nullptr);
    auto table = makeTable();
    deliver();
    auto& row = *table->getRow (0);

    // A value that arrives while the aux slider is held down does not move it.
    row.auxIntensitySlider.isMouseDown = true;
    c.setProperty (MatrixIds::AuxIntensity, 0.75, nullptr);
    deliver();
    // The tree already holds 0.75; only the slider stays where the mouse has it.
    EXPECT_EQ (row.auxIntensitySlider.getValue(), 0.0);

    row.auxIntensitySlider.isMouseDown = false;
    // A different value is used on purpose: setting 0.75 again would be no change for the tree,
    // and no listener would be told.
    c.setProperty (MatrixIds::AuxIntensity, 0.5, nullptr);
    deliver();
    EXPECT_EQ (row.auxIntensitySlider.getValue(), 0.5);

    row.invertedButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE ((bool) c[MatrixIds::Inverted]);
}

TEST_F (TableMatrixTest, TheModeSetsTheIntensityRangeClassAndPlotter)
{
    auto c = connect ("Cutoff", 0, 0, 0.5);
    auto table = makeTable();
    deliver();
    auto& row = *table->getRow (0);

    struct Case { int mode; double start; const char* cssClass; bool bipolar; };

    // The connection starts in mode 0, so the first case is another mode. Selecting the item that
    // is already selected would notify nobody and the row would not be updated.
    for (const auto& k : { Case { 2, -1.0, "bipolar", true }, Case { 0, 0.0, "scaled", false },
                           Case { 1, -1.0, "unipolar", true } })
    {
        // The mode list has no "No connection" entry, so the item id is the mode plus 1, not plus
        // 2 as for the sources.
        row.modeSelector.setSelectedId (k.mode + 1, juce::sendNotificationSync);
        deliver();

        EXPECT_EQ ((int) c[MatrixIds::Mode], k.mode);
        EXPECT_EQ (row.intensitySlider.getMinimum(), k.start) << k.cssClass;
        EXPECT_EQ (row.intensitySlider.getMaximum(), 1.0);
        EXPECT_EQ (classesOf (row.intensitySlider), juce::StringArray ({ "slider", k.cssClass }));
        EXPECT_EQ (row.plotter.bipolar, k.bipolar);
        // The plotter's range follows the slider's: 0 to 1 when scaling, -1 to 1 in the two other
        // modes.
        EXPECT_EQ (row.plotter.range, juce::Range<float> ((float) k.start, 1.0f));
        EXPECT_TRUE (row.plotter.fixedRange) << "the mode fixes the plotted range";
        // 0.5 lies in both ranges, so no change of mode has a reason to clamp it.
        EXPECT_EQ (row.intensitySlider.getValue(), 0.5) << "the intensity is kept";
    }
}

TEST_F (TableMatrixTest, TheIntensitySliderWritesAndADoubleClickReturnsItToZero)
{
    // Mode 2, so that the range reaches below 0 and can take the -0.25.
    auto c = connect ("Cutoff", 0, 2, 0.5);
    auto table = makeTable();
    deliver();
    auto& slider = table->getRow (0)->intensitySlider;

    slider.setValue (-0.25, juce::sendNotificationSync);
    EXPECT_EQ ((double) c[MatrixIds::Intensity], -0.25);

    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 0.0);
    auto& aux = table->getRow (0)->auxIntensitySlider;
    // The text shown is compared with the slider's own converter instead of a fixed string.
    EXPECT_EQ (aux.getTextFromValue (0.5), aux.textConverter (0.5)) << "the aux intensity is a percentage";
}

TEST_F (TableMatrixTest, AMatrixModulatorTargetGivesTheRowItsPlotterBuffer)
{
    connect ("Cutoff", 0, 0, 1.0);
    auto table = makeTable();
    deliver();

    auto* target = dynamic_cast<MatrixModulator*> (ProcessorHelpers::getFirstProcessorWithId (root.get(), "Cutoff"));
    ASSERT_NE (target, nullptr);

    auto& row = *table->getRow (0);
    // The index counts within one target. This is the first connection to "Cutoff", so it is 0.
    EXPECT_EQ (row.getIndexWithinTarget(), 0);

    // The buffer is compared only if the modulator has one; without it the test goes on to the
    // converters.
    if (auto* buffer = target->getDisplayBuffer (0))
    {
        EXPECT_EQ (row.plotter.getComplexData(), buffer);
    }

    // Exactly one: the target's converter takes the place of the default and is not added to it.
    EXPECT_EQ (row.intensityConverters.size(), 1u) << "the target's converter replaces the percentage";
    EXPECT_EQ (row.intensitySlider.getTextFromValue (1.0), "100%") << "a scaling row reads as a percentage";
}

TEST_F (TableMatrixTest, ARingBufferLookAndFeelOfTheTableDrawsTheRowsModulationPlotter)
{
    using Methods = RingBufferComponentBase::LookAndFeelMethods;

    // Draws ring-buffer displays, and keeps which component it drew a background for, in what.
    struct RingLookAndFeel : public juce::LookAndFeel_V4,
                             public Methods
    {
        void drawAnalyserBackground (juce::Graphics& g, RingBufferComponentBase& display, juce::Rectangle<float> area) override
        {
            // Records the component and the colour before it passes the call on, so the drawing
            // itself stays that of the base.
            drawn.push_back ({ display.getComponent(), display.getColourForAnalyserBase (RingBufferComponentBase::bgColour) });
            Methods::drawAnalyserBackground (g, display, area);
        }

        std::vector<std::pair<juce::Component*, juce::Colour>> drawn;
    };

    // Components keep only a pointer to their look-and-feel. Both are declared before the tables
    // and therefore outlive them.
    RingLookAndFeel ringLookAndFeel;
    juce::LookAndFeel_V4 plainLookAndFeel;

    connect ("Cutoff", 0, 0, 1.0);

    // Each row takes the table's look-and-feel when its connection arrives. One that draws no
    // ring buffers leaves the plotter as it is.
    auto plainTable = makeTable();
    // Has to come before deliver(): the row is made there and takes whatever look-and-feel the
    // table has at that moment.
    plainTable->setLookAndFeel (&plainLookAndFeel);
    auto table = makeTable();
    table->setLookAndFeel (&ringLookAndFeel);
    deliver();

    ASSERT_EQ (plainTable->getNumRows(), 1);
    auto& plainPlotter = plainTable->getRow (0)->plotter;
    // The plotter owns a default look-and-feel and stays with it, because the plain one has none
    // of the ring-buffer methods.
    EXPECT_EQ (plainPlotter.getEditorLookAndFeel(), plainPlotter.getOwnedLookAndFeel()) << "its own default";
    EXPECT_NE (dynamic_cast<RingBufferComponentBase::DefaultLookAndFeel*> (plainPlotter.getEditorLookAndFeel()), nullptr);

    ASSERT_EQ (table->getNumRows(), 1);
    auto& row = *table->getRow (0);
    ModPlotter& plotter = row.plotter;
    EXPECT_EQ (plotter.getEditorLookAndFeel(), &ringLookAndFeel);
    EXPECT_EQ (&plotter.getLookAndFeel(), &ringLookAndFeel);

    // An image needs a size, so a plotter that the layout left empty gets one here.
    if (plotter.getWidth() == 0 || plotter.getHeight() == 0)
        plotter.setSize (100, 48);

    juce::Image image (juce::Image::ARGB, plotter.getWidth(), plotter.getHeight(), true);
    {
        juce::Graphics g (image);
        // Paints the plotter directly into the image, with no window needed. The call draws this
        // one component once, which is why exactly one record is expected.
        plotter.paint (g);
    }

    ASSERT_EQ (ringLookAndFeel.drawn.size(), 1u) << "the look-and-feel draws the plotter";
    EXPECT_EQ (ringLookAndFeel.drawn[0].first, &plotter);
    EXPECT_EQ (ringLookAndFeel.drawn[0].second, juce::Colour (0xff222222)) << "in the row's background colour";

    // A plain one given to the row later changes nothing.
    row.setLookAndFeel (&plainLookAndFeel);
    // The plotter keeps the look-and-feel it got with the connection; one that cannot draw it does
    // not push the earlier one out.
    EXPECT_EQ (plotter.getEditorLookAndFeel(), &ringLookAndFeel);
    table.reset();
    plainTable.reset();
}

TEST_F (TableMatrixTest, AnInterfaceControlTargetGivesTheRowTheConvertersOfTheLastControlWithItsId)
{
    // An interface script whose two knobs carry the same target id, the later one in Hz.
    auto* script = new JavascriptMidiProcessor (&mc, "Interface");
    // The script is tied to its owner before it joins the chain.
    script->setOwnerSynth (root.get());
    root->getMidiProcessorChain()->getHandler()->add (script, nullptr);

    auto& content = *script->getScriptingContent();
    auto* first = addControl (content, ScriptingApi::Content::ScriptSlider::getStaticObjectName(), "First", 0.0);
    auto* second = addControl (content, ScriptingApi::Content::ScriptSlider::getStaticObjectName(), "Second", 0.0);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // The two units differ so that the text tells which control supplied the converters: decibels
    // would mean the first, Hz the second.
    first->setScriptObjectPropertyWithChangeMessage ("mode", "Decibel");
    second->setScriptObjectPropertyWithChangeMessage ("mode", "Frequency");

    for (auto* knob : { first, second })
        knob->setScriptObjectPropertyWithChangeMessage ("matrixTargetId", "Knob");

    // The target id has given the later knob a matrix connection; without one there would be no
    // converter to find.
    ASSERT_NE (dynamic_cast<ScriptingApi::Content::ScriptSlider*> (second)->getMatrixConnection(), nullptr);

    // Mode 1 adds to the value, so the intensity is read in the control's own unit.
    auto c = connect ("Knob", 0, 1, 0.5);
    auto table = makeTable();
    deliver();
    ASSERT_EQ (table->getNumRows(), 1);

    auto& row = *table->getRow (0);
    ASSERT_EQ (row.intensityConverters.size(), 1u) << "the control's converter replaces the percentage";

    const auto text = row.intensitySlider.getTextFromValue (0.5);
    EXPECT_TRUE (text.contains ("Hz")) << text << ": an adding row reads in the unit of the later control";

    // The mode decides how the converters read the intensity.
    c.setProperty (MatrixIds::Mode, 2, nullptr);
    deliver();
    // The same intensity of 0.5 is converted each time; only the mode changes the text, from a
    // plain amount in Hz to one with "+-" in front, and then to "50%".
    const auto band = row.intensitySlider.getTextFromValue (0.5);
    EXPECT_TRUE (band.startsWith ("+-") && band.contains ("Hz")) << band << ": a bipolar row reads as a band";

    c.setProperty (MatrixIds::Mode, 0, nullptr);
    deliver();
    EXPECT_EQ (row.intensitySlider.getTextFromValue (0.5), "50%") << "a scaling row reads as a percentage";
}

TEST_F (TableMatrixTest, AStyleOtherThanTheKnobRemovesTheTextBoxesForGood)
{
    connect ("Cutoff", 0);
    auto table = makeTable();
    deliver();
    auto& slider = table->getRow (0)->intensitySlider;
    // The text box is given by hand, so that there is one whose removal can be observed.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 20);

    table->setSliderStyle ((int) juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);

    // The knob style itself puts no text box back, so a box that another style has removed stays
    // away.
    table->setSliderStyle (MatrixBase::knobStyle);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox) << "going back does not bring it back";
    EXPECT_EQ (table->getMatrixTypeId(), "TableMatrix");
}

TEST_F (TableMatrixTest, ItemListsOfTheChoiceColumns)
{
    connect ("Cutoff", 0);
    auto table = makeTable();
    deliver();
    auto& row = *table->getRow (0);

    // The one list that does not begin with "No connection": a connection always has a mode, while
    // source, aux source and target can be missing.
    EXPECT_EQ (row.getItemList (MatrixIds::Mode), juce::StringArray ({ "Scale", "Unipolar", "Bipolar" }));
    EXPECT_EQ (row.getItemList (MatrixIds::SourceIndex), juce::StringArray ({ "No connection", "LFO", "Env", "Vel" }));
    EXPECT_EQ (row.getItemList (MatrixIds::AuxIndex), row.getItemList (MatrixIds::SourceIndex));
    EXPECT_EQ (row.getItemList (MatrixIds::TargetId), juce::StringArray ({ "No connection", "Cutoff", "Pitch" }));
    // An id that is none of the choice columns still gets a list with the one neutral entry.
    EXPECT_EQ (row.getItemList ("Other"), juce::StringArray ({ "No connection" }));
}

//==============================================================================
TEST_F (TableMatrixTest, IntensityFromAConnectionShowsZeroForWhatIsNoNormalNumber)
{
    // The slider is used by itself, without row or table; updateFromConnection() needs only the
    // slider and the connection.
    MatrixBase::IntensitySlider slider (MatrixIds::Intensity);
    juce::ValueTree c (MatrixIds::Connection);
    // The bipolar mode opens the range down to -1, which the last case needs for its -0.4.
    c.setProperty (MatrixIds::Mode, 2, nullptr);

    struct Case { double intensity; bool connected; double shown; };

    // 1e-310 lies below the smallest normal double, about 2.2e-308, and is shown as 0 just as NaN
    // is. The 0.4 is a good number but counts as unconnected. The case that stays connected comes
    // last, since the check after the loop repeats its update.
    for (const auto& k : { Case { std::nan (""), true, 0.0 }, Case { 0.4, false, 0.0 }, Case { 1e-310, true, 0.0 },
                           Case { -0.4, true, -0.4 } })
    {
        c.setProperty (MatrixIds::Intensity, k.intensity, nullptr);
        MatrixBase::IntensitySlider::updateFromConnection (&slider, k.connected, c, true);
        EXPECT_EQ (slider.getValue(), k.shown) << k.intensity;
        EXPECT_EQ (slider.pseudoState, k.connected ? 0 : (int) simple_css::PseudoClassType::Empty);
    }

    // The same connection again: range and value again, the class and state untouched.
    slider.getProperties().set (simple_css::ComponentPropertyIds::class_, "marker");
    // Had the update set the class again, the marker would have been replaced by the names for the
    // mode.
    MatrixBase::IntensitySlider::updateFromConnection (&slider, true, c, true);
    EXPECT_EQ (slider.getProperties()[simple_css::ComponentPropertyIds::class_].toString(), "marker");
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (TableMatrixTest, UnderAStyleSheetTheSearchBarAndHeaderFollowDisplayAndAnEmptyTableIsMarked)
{
    struct Case { const char* name; const char* css; int searchHeight; bool headerVisible; };

    // A height of -1 stands for any height above 0, because the styled height depends on the font.
    const Case cases[] = {
        { "hidden search bar and header", ".search { display: none; } th { display: none; }", 0, false },
        { "styled search bar", ".search { font-size: 20px; } th { background: black; }", -1, true },
    };

    for (const auto& c : cases)
    {
        // The local root hides the fixture's member of the same name, which is the module tree.
        MatrixRoot root (c.css);
        // Created with new and owned by the root only in the sense that deleteAllChildren() below
        // deletes it; a JUCE component does not delete its children by itself.
        auto* table = new MatrixContent (&mc, {});
        root.addAndMakeVisible (table);
        // The size comes after the table was added: the root's resized() then gives the table the
        // full area, and its layout runs under the sheet.
        root.setSize (900, 300);

        if (c.searchHeight >= 0)
            EXPECT_EQ (table->searchBar.getHeight(), c.searchHeight) << c.name;
        else
            EXPECT_GT (table->searchBar.getHeight(), 0) << c.name;

        EXPECT_EQ (table->getHeader().isVisible(), c.headerVisible) << c.name;

        // The header takes its sheets once: another collection later changes nothing.
        simple_css::StyleSheet::Collection other;
        // An empty collection has no rule that hides the header, so in the first case taking it
        // over would show the header again.
        table->getHeader().setCSS (other);
        EXPECT_EQ (table->getHeader().isVisible(), c.headerVisible) << c.name;

        root.deleteAllChildren();
    }
}

TEST_F (TableMatrixTest, AStyledEmptyTablePaintsItsEmptyRuleUntilARowArrives)
{
    // Two plain colours that cannot be confused, so one pixel tells which rule was used.
    MatrixRoot root (".matrix { background: #000000; } .matrix:empty { background: #ff0000; }");
    auto* table = new MatrixContent (&mc, {});
    root.addAndMakeVisible (table);
    root.setSize (400, 200);

    const auto colourAtCorner = [&]
    {
        // paint() draws only the table itself and not its children, so the pixel shows the table's
        // background even when a row exists. The point lies on the bottom line of the 200 pixels.
        juce::Image image (juce::Image::ARGB, 400, 200, true);
        juce::Graphics g (image);
        table->paint (g);
        return image.getPixelAt (2, 199);
    };

    EXPECT_EQ (colourAtCorner(), juce::Colour (0xffff0000)) << "no rows: the empty rule";

    connect ("Cutoff", 0);
    deliver();
    ASSERT_EQ (table->getNumRows(), 1);
    EXPECT_TRUE (table->getRow (0)->cssApplied) << "rows under a root get its sheets";
    // The arrival of the first row ends the empty state, and the ordinary rule applies without a
    // new sheet or a change of size.
    EXPECT_EQ (colourAtCorner(), juce::Colour (0xff000000));

    // Deletes the table while its CSS root is still complete.
    root.deleteAllChildren();
}

} // namespace kobu::test
