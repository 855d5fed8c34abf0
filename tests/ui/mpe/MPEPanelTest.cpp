// The MPE panel: what it shows in each MPE state, the rows its model builds, the switch, the
// layout, the row menu's clipboard exchange and reset, and its place in the tile registry.

#include "MPEPanelTestHelpers.h"

#include "complexdata/Table.h"
#include "modules/modulators/ui/mpe/MPEPanelModel.h"

#include "support/ReferenceImage.h"
#include "support/RunningAudio.h"

#include <map>

namespace kobu::test
{

// The tests put modulators into the fixture's sine generator, build a panel with makePanel and
// call the panel, its model or its rows directly. Changes made in the MPE data reach the visible
// panel through notifications, so tests that look at the list or the status text call settle() or
// switchOn() first, while the model's row count is read without waiting. makePanel replaces the
// fixture's panel, so a reference from an earlier call must not be used after the next one. The
// menu tests pass text through readClipboardText and hand the parsed content to the model, which
// writes its copies into the fixture's own clipboard.
TEST_F (MPEPanelTest, ShowsTheStateOfTheMpeData)
{
    auto* press = addModulator ("PressMPE");
    auto& p = makePanel();

    // Off: only the switch and the text; the list and the editors are hidden.
    EXPECT_EQ (p.getStatusText(), "MPE is disabled");
    EXPECT_FALSE (p.getListBox().isVisible());
    EXPECT_FALSE (p.getCurveEditor().isVisible());
    EXPECT_TRUE (p.getEnableButton().isVisible());

    // Clicking turns the switch on at once; the list follows the MPE data's notification.
    switchOn();
    EXPECT_TRUE (p.getEnableButton().getToggleState());
    EXPECT_TRUE (p.getListBox().isVisible());
    EXPECT_EQ (p.getStatusText(), "No Active Modulations");

    // The modulator is connected in the MPE data, not through the panel, so the status text is
    // checked only after settle() has delivered the change.
    mpe().addConnection (press);
    settle();
    EXPECT_EQ (p.getStatusText(), "");
    EXPECT_EQ (p.getListBox().getModel()->getNumRows(), 1) << "all connected: no add row";

    // Switching off elsewhere hides the list again.
    mpe().enableMpe (false);
    // This change does not come from the panel's switch either; settle() delivers the notification
    // and makes the panel apply its pending update before the button, text and list are read.
    settle();
    EXPECT_FALSE (p.getEnableButton().getToggleState());
    EXPECT_EQ (p.getStatusText(), "MPE is disabled");
    EXPECT_FALSE (p.getListBox().isVisible());
}

TEST_F (MPEPanelTest, TheModelHasARowPerConnectionAndAnAddRowWhileModulatorsRemain)
{
    auto& p = makePanel();
    auto& model = p.getModel();

    EXPECT_EQ (model.getNumRows(), 0) << "no MPE modulator at all: no add row";
    EXPECT_EQ (p.getStatusText(), "MPE is disabled");

    auto* press = addModulator ("PressMPE");
    auto* slide = addModulator ("SlideMPE");
    // There is no settle() between these steps: the row count has to be right whenever the list
    // asks for it. It is the number of connections plus one while a modulator is unassigned, so 0
    // + 1 here, 2 + 0 once both are connected and 2 + 1 after "LiftMPE" is added.
    EXPECT_EQ (model.getNumRows(), 1);

    mpe().addConnection (slide);
    mpe().addConnection (press);
    EXPECT_EQ (model.getNumRows(), 2);
    EXPECT_EQ (model.getModulatorForRow (0), slide) << "in the order of the connections";
    EXPECT_EQ (model.getModulatorForRow (1), press);
    // Row 2 lies past the last connection, and the lookup has to answer null for it instead of
    // reading beyond the list.
    EXPECT_EQ (model.getModulatorForRow (2), nullptr);

    // With no existing component passed in, the model creates one and the caller owns it, hence
    // the unique_ptr.
    std::unique_ptr<juce::Component> row (model.refreshComponentForRow (0, false, nullptr));
    EXPECT_NE (dynamic_cast<MPEPanelRow*> (row.get()), nullptr);

    addModulator ("LiftMPE");
    // The two connections take rows 0 and 1, so row 2 is the add row and gets the other component
    // type.
    std::unique_ptr<juce::Component> last (model.refreshComponentForRow (2, false, nullptr));
    EXPECT_NE (dynamic_cast<MPEPanelLastRow*> (last.get()), nullptr);
    EXPECT_EQ (model.getNumRows(), 3);

    // The add menu lists the unassigned modulator by its display name; adding it connects it.
    auto& lastRow = *dynamic_cast<MPEPanelLastRow*> (last.get());
    const auto menu = lastRow.createAddMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Lift");
    // Item IDs count from 1 because JUCE reports 0 for a menu closed without a choice. performAdd
    // takes the same ID.
    EXPECT_EQ (items.getItem().itemID, 1);
    EXPECT_FALSE (items.next());

    lastRow.performAdd (1);
    EXPECT_EQ (mpe().getNumGestures(), 3);
    EXPECT_EQ (model.getNumRows(), 3) << "the last unassigned one added: no add row";

    // A stale menu entry does nothing.
    lastRow.performAdd (4);
    // With all three modulators connected, ID 4 matches no unassigned one, so the count has to
    // stay at 3.
    EXPECT_EQ (mpe().getNumGestures(), 3);
}

TEST_F (MPEPanelTest, AddingFromTheLastRowSelectsTheAddedModulator)
{
    auto* press = addModulator ("PressMPE");
    auto* lift = addModulator ("LiftMPE");
    mpe().addConnection (press);

    auto& p = makePanel();
    switchOn();

    // The list box has components only for rows on screen. At the default height of 400 the list
    // is 124 high, so row 1, from 36 to 72 at a row height of 36, is there to be found.
    auto* last = dynamic_cast<MPEPanelLastRow*> (p.getListBox().getComponentForRowNumber (1));
    ASSERT_NE (last, nullptr) << "one modulator left to add";
    EXPECT_EQ (last->addButton.getButtonText(), "Add MPE Modulation");

    last->performAdd (1);

    // The selection follows the click's action later, through the message loop, so it is waited
    // for instead of checked at once.
    ASSERT_TRUE (runMessageLoopUntil ("the added modulator to be selected", [&] { return p.getSelectedModulator() == lift; }));
    EXPECT_EQ (p.getListBox().getSelectedRow(), 1);
    EXPECT_EQ (p.getModel().getNumRows(), 2) << "nothing left to add: no last row";
    EXPECT_NE (p.getPlotter(), nullptr);
    // The curve editor has to work on the modulator's own table, not on a copy, so the pointers
    // are compared.
    EXPECT_EQ (p.getCurveEditor().getEditedTable(), lift->getTable (0));

    // Escape clears the selection.
    EXPECT_TRUE (p.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (p.getSelectedModulator(), nullptr);
    EXPECT_EQ (p.getListBox().getSelectedRow(), -1);
    // Escape with shift is a different key press for JUCE. Returning false leaves it to the parent
    // components.
    EXPECT_FALSE (p.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
}

TEST_F (MPEPanelTest, DeletingARowDisconnectsItsModulatorAndClearsTheSelection)
{
    auto* press = addModulator ("PressMPE");
    mpe().addConnection (press);
    auto& p = makePanel();
    switchOn();

    p.selectModulator (press);
    ASSERT_NE (p.getPlotter(), nullptr);
    // The pointer is kept only to compare identity: a second selection of the same modulator must
    // not build a new plot.
    auto* plot = p.getPlotter();
    p.selectModulator (press);
    EXPECT_EQ (p.getPlotter(), plot) << "selecting the selected modulator keeps its plot";

    // The delete key with no row selected only clears the selection.
    p.getModel().deleteKeyPressed (-1);
    EXPECT_EQ (p.getSelectedModulator(), nullptr);
    EXPECT_EQ (p.getPlotter(), nullptr);
    // The connection survives, since a row of -1 names no modulator to disconnect.
    EXPECT_EQ (mpe().getNumGestures(), 1);

    p.selectModulator (press);
    // Row 0 is the only connection. Deleting the row takes the modulator out of the MPE data but
    // not out of its chain, so press can still be asked for its plotter below.
    p.getModel().deleteKeyPressed (0);
    EXPECT_EQ (p.getSelectedModulator(), nullptr);
    EXPECT_EQ (mpe().getNumGestures(), 0);
    EXPECT_EQ (press->getPlotter(), nullptr) << "the removed plot is no longer fed";
}

TEST_F (MPEPanelTest, LayoutOfTheSwitchListAndEditor)
{
    // The five rectangles are compared with getAreas(), in the panel's coordinates. The button is
    // the switch's strip reduced by 2 on each side, which gives 896 of the 900 pixels in width.
    struct Case { int height; juce::Rectangle<int> button, header, list, editorHeader, editor; };

    // For a height of 133, 101 pixels remain below the switch. The upper part gets 50 of them: 30
    // empty, 20 for a shortened header and none for the list. The lower part starts at 82 with 51:
    // 30 for its header and 21 for the editor, which ends at 133.
    const Case cases[] = {
        // 32 for the switch, half the rest (rounded down) above: 30 empty, 30 header, list.
        { 400, { 2, 2, 896, 28 }, { 0, 62, 900, 30 }, { 0, 92, 900, 124 }, { 0, 216, 900, 30 }, { 0, 246, 900, 154 } },
        // An odd rest gives the extra pixel to the bottom part.
        { 133, { 2, 2, 896, 28 }, { 0, 62, 900, 20 }, { 0, 82, 900, 0 }, { 0, 82, 900, 30 }, { 0, 112, 900, 21 } },
        // Below 32 the switch takes what there is; the parts are empty.
        { 20, { 2, 2, 896, 16 }, { 0, 20, 900, 0 }, { 0, 20, 900, 0 }, { 0, 20, 900, 0 }, { 0, 20, 900, 0 } },
    };

    for (const auto& c : cases)
    {
        // Each round destroys the panel of the round before. The areas are copied into a local,
        // and the height labels a failing check with its case.
        auto& p = makePanel (900, c.height);
        const auto a = p.getAreas();
        EXPECT_EQ (a.button, c.button) << c.height;
        EXPECT_EQ (a.columnHeader, c.header) << c.height;
        EXPECT_EQ (a.list, c.list) << c.height;
        EXPECT_EQ (a.editorHeader, c.editorHeader) << c.height;
        EXPECT_EQ (a.editor, c.editor) << c.height;
    }
}

TEST_F (MPEPanelTest, TilePropertiesSetTheColoursFontAndRowHeight)
{
    auto& fresh = makePanel();
    // Without a layout text makePanel does not call fromDynamicObject, so these are the values of
    // a panel as constructed. They differ from those after reading properties, even for properties
    // that name no colour.
    EXPECT_EQ (fresh.getPanelLookAndFeel().fillColour, juce::Colour (0x80ffffff));
    EXPECT_EQ (fresh.getPanelLookAndFeel().lineColour, juce::Colour (0x1affffff));
    EXPECT_EQ (fresh.getListBox().getRowHeight(), 36);

    // Read from the properties, item colour 2 fills and item colour 1 draws the lines.
    auto& p = makePanel (900, 400, R"({"FontSize": 30})");
    EXPECT_EQ (p.getPanelLookAndFeel().fillColour, juce::Colour (0x1affffff));
    EXPECT_EQ (p.getPanelLookAndFeel().lineColour, juce::Colour (0x80ffffff));
    // The curve editor holds its own colour IDs, so the fill colour has to be handed on to it as
    // well as to the look and feel.
    EXPECT_EQ (p.getCurveEditor().findColour (TableEditor::fillColourId), juce::Colour (0x1affffff));
    EXPECT_EQ (p.getListBox().getRowHeight(), 31) << "no \"Font\": the size is not used";

    // The plot of a selected modulator writes its value in the tile's font; without a "Font"
    // in the default one at 14.
    auto* m = addModulator ("PlotMPE");
    // The connection belongs to the MPE data, not to a panel, so it stays in place for both panels
    // made below.
    mpe().addConnection (m);
    auto& named = makePanel (900, 400, R"({"Font": "Lato", "FontSize": 22})");
    named.selectModulator (m);
    // getPlotter() returns a more general type; the cast is needed to reach the label font.
    auto* plot = dynamic_cast<Plotter*> (named.getPlotter());
    ASSERT_NE (plot, nullptr);
    EXPECT_FLOAT_EQ (plot->getLabelFont().getHeight(), 22.0f);

    auto& unnamed = makePanel (900, 400, R"({"FontSize": 22})");
    unnamed.selectModulator (m);
    // The earlier plot went away with the panel it belonged to, so the pointer is fetched again
    // from the new panel before use.
    plot = dynamic_cast<Plotter*> (unnamed.getPlotter());
    ASSERT_NE (plot, nullptr);
    EXPECT_FLOAT_EQ (plot->getLabelFont().getHeight(), 14.0f);

    // A colour may be written as hex digits with or without "0x". Both are in ARGB order, so the
    // fill colour here has an alpha of 0x40.
    auto& coloured = makePanel (900, 400, R"({"ColourData": {"textColour": "ffff0000", "itemColour2": "0x40112233"}})");
    EXPECT_EQ (coloured.getPanelLookAndFeel().textColour, juce::Colour (0xffff0000));
    EXPECT_EQ (coloured.getPanelLookAndFeel().fillColour, juce::Colour (0x40112233));
}

TEST_F (MPEPanelTest, TheTileRegistryBuildsThePanel)
{
    // The panel's creator has to be registered before the tile is built, because the tile looks up
    // the type named in its JSON while it is constructed.
    MPEPanel::installCreator();

    FloatingTile t (&mc, nullptr, juce::JSON::parse (R"({"Type": "MPEPanel"})"));
    auto* p = dynamic_cast<MPEPanel*> (t.getCurrentPanelComponent());
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getTypeId().toString(), "MPEPanel");
    EXPECT_EQ (p->getColourHolder().getDefaultColour (FloatingTileContent::ColourHolder::itemColour1), juce::Colour (0x80ffffff));
    // The exported object has to name the same type, so that a saved layout builds this panel
    // again.
    EXPECT_EQ (p->toDynamicObject()["Type"].toString(), "MPEPanel");
}

//==============================================================================
TEST_F (MPEPanelTest, RecognisesTheTwoClipboardTexts)
{
    // The flags tell three questions apart: does the text start with digits and a dot, does it
    // parse as XML, and is that XML a "Processor" element with an ID. The last implies the second
    // but not the reverse: a "Processor" without an ID is XML but holds no values.
    struct Case { const char* text; bool curve; bool xml; bool values; };

    const Case cases[] = {
        { "", false, false, false },
        { "24...CMlaQ", true, false, false },
        { "7.", true, false, false },
        { "x24...", false, false, false },
        { "24", false, false, false },
        { "24.\nmore lines", true, false, false },
        { "\n24...", false, false, false },              // "^" is the start of the text, not of a line
        { "\xd9\xa2\xd9\xa4...", false, false, false },  // Arabic-Indic digits (UTF-8)
        { "24,..", false, false, false },
        { "<Processor ID=\"A\"/>", false, true, true },
        { "<?xml version=\"1.0\"?>\n<Processor Type=\"MPEModulator\" ID=\"A\"/>", false, true, true },
        { "<Processor Type=\"MPEModulator\"/>", false, true, false },
        { "<Other ID=\"A\"/>", false, true, false },
        { "<Processor ID=\"A\">", false, false, false },
        { "not xml at all", false, false, false },
    };

    for (const auto& c : cases)
    {
        // The text goes through CharPointer_UTF8 because juce::String takes a plain char pointer
        // as ASCII, which would garble the Arabic-Indic digits.
        const auto content = MPEPanelModel::readClipboardText (juce::String (juce::CharPointer_UTF8 (c.text)));
        EXPECT_EQ (content.isCurve, c.curve) << c.text;
        EXPECT_EQ (content.xml != nullptr, c.xml) << c.text;
        // For a text that is not XML this passes null, which has to count as invalid rather than
        // be dereferenced.
        EXPECT_EQ (MPEPanelModel::isValidValues (content.xml.get()), c.values) << c.text;
    }

    // Elements nested deeper than any module state are not read at all.
    juce::String deep;

    for (int i = 0; i < 2000; ++i)
        deep << "<a>";

    EXPECT_EQ (MPEPanelModel::readClipboardText (deep).xml, nullptr);
}

TEST_F (MPEPanelTest, TheRowMenuFollowsTheClipboard)
{
    // A tick shows which kind of content is on the clipboard and sits on the copy item; the
    // matching paste item is enabled by the same content.
    struct Case { const char* text; bool curveTicked, pasteCurve, valuesTicked, pasteValues; };

    const Case cases[] = {
        { "", false, false, false, false },
        { "24...abc", true, true, false, false },
        { "<Processor ID=\"A\"/>", false, false, true, true },
    };

    auto& p = makePanel();

    for (const auto& c : cases)
    {
        // The menu depends only on the content passed in, so no modulator is needed, and the
        // fixture's clipboard is not filled.
        const auto menu = p.getModel().createRowMenu (MPEPanelModel::readClipboardText (c.text));

        std::map<int, std::pair<bool, bool>> items;   // id: enabled, ticked

        // Collecting by ID makes the checks independent of the items' order. Separators are
        // skipped because they are no choices and would add an entry of their own.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                items[it.getItem().itemID] = { it.getItem().isEnabled, it.getItem().isTicked };

        // The count is checked first, and ends the test on a mismatch, because operator[] on the
        // map below would silently insert an entry for a missing ID.
        ASSERT_EQ (items.size(), 5u) << c.text;
        EXPECT_EQ (items[MPEPanelModel::Reset], std::make_pair (true, false)) << c.text;
        EXPECT_EQ (items[MPEPanelModel::CopyCurve], std::make_pair (true, c.curveTicked)) << c.text;
        EXPECT_EQ (items[MPEPanelModel::PasteCurve].first, c.pasteCurve) << c.text;
        EXPECT_EQ (items[MPEPanelModel::CopyValues], std::make_pair (true, c.valuesTicked)) << c.text;
        EXPECT_EQ (items[MPEPanelModel::PasteValues].first, c.pasteValues) << c.text;
    }
}

TEST_F (MPEPanelTest, CopiedValuesPasteOntoAnotherModulatorUnderItsOwnId)
{
    auto* source = addModulator ("SourceMPE");
    auto* target = addModulator ("TargetMPE");
    auto& p = makePanel();
    auto& model = p.getModel();

    // Three attributes and a curve point are set on the source alone, so the target can match them
    // only through the paste.
    source->setAttribute (MPEModulator::GestureCC, (float) MPEModulator::Slide, dispatch::dontDispatch);
    source->setAttribute (MPEModulator::SmoothingTime, 750.0f, dispatch::dontDispatch);
    source->setAttribute (MPEModulator::SmoothedIntensity, 0.25f, dispatch::dontDispatch);
    source->getTable (0)->addTablePoint (0.5f, 0.9f);

    model.performMenuItem (*source, MPEPanelModel::CopyValues, {});
    EXPECT_TRUE (clipboard.text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << clipboard.text;
    EXPECT_TRUE (clipboard.text.contains ("\n<Processor Type=\"MPEModulator\" ID=\"SourceMPE\"")) << clipboard.text;
    // JUCE's XML writer ends lines with a carriage return and line feed by default, so the copy
    // has to ask for plain line feeds.
    EXPECT_FALSE (clipboard.text.contains ("\r"));

    const auto content = MPEPanelModel::readClipboardText (clipboard.text);
    model.performMenuItem (*target, MPEPanelModel::PasteValues, content);

    // The pasted XML carries ID="SourceMPE". The target must keep its own ID, or two modulators in
    // the chain would share one.
    EXPECT_EQ (target->getId(), "TargetMPE");
    EXPECT_EQ (target->getAttribute (MPEModulator::GestureCC), (float) MPEModulator::Slide);
    EXPECT_EQ (target->getAttribute (MPEModulator::SmoothingTime), 750.0f);
    EXPECT_EQ (target->getAttribute (MPEModulator::SmoothedIntensity), 0.25f);
    EXPECT_EQ (target->getTable (0)->exportData(), source->getTable (0)->exportData());

    // The curve alone: the paste takes the text the menu was opened with, though another curve
    // reached the clipboard while the menu was open.
    auto* other = addModulator ("OtherMPE");
    model.performMenuItem (*source, MPEPanelModel::CopyCurve, {});
    EXPECT_TRUE (MPEPanelModel::isCurveData (clipboard.text)) << clipboard.text;
    // This snapshot stands for the clipboard as it was when the menu opened. It has to be taken
    // before the next copy replaces the text.
    const auto curveContent = MPEPanelModel::readClipboardText (clipboard.text);

    auto* third = addModulator ("ThirdMPE");
    third->getTable (0)->addTablePoint (0.25f, 0.1f);
    model.performMenuItem (*third, MPEPanelModel::CopyCurve, {});
    // If both curves exported the same text, the last check would pass whichever of them was
    // pasted, so they must differ first.
    ASSERT_NE (clipboard.text, source->getTable (0)->exportData());

    model.performMenuItem (*other, MPEPanelModel::PasteCurve, curveContent);
    EXPECT_EQ (other->getTable (0)->exportData(), source->getTable (0)->exportData());
}

TEST_F (MPEPanelTest, PastingSomethingElseThanAModulatorStateChangesNothing)
{
    auto* target = addModulator ("TargetMPE");
    target->setAttribute (MPEModulator::SmoothingTime, 321.0f, dispatch::dontDispatch);
    auto& p = makePanel();
    // Registers itself as dialog handler for the length of the test, so the messages are recorded
    // in a list.
    Dialogs dialogs;

    // Each text is well-formed XML and fails for one reason: the first has an ID but the wrong
    // tag, the second has the right tag but no ID.
    const char* const texts[] = { "<Other ID=\"A\" SmoothingTime=\"5\"/>", "<Processor SmoothingTime=\"5\"/>" };

    for (auto* text : texts)
    {
        const auto before = target->storeAsValueTree().toXmlString();
        // pasteValues is called directly for its return value. The parsed content is a temporary
        // that lives until the end of the statement, so the raw pointer stays valid during the
        // call.
        EXPECT_FALSE (p.getModel().pasteValues (*target, MPEPanelModel::readClipboardText (text).xml.get())) << text;
        // Whatever was posted is delivered before the comparison, so a late change to the
        // modulator would show up too.
        dispatchPendingMessages();
        EXPECT_EQ (target->storeAsValueTree().toXmlString(), before) << text;
    }

    // An entry is title, text and icon number joined by "|". One box per rejected text makes two
    // equal entries.
    EXPECT_EQ (dialogs.messages, juce::StringArray ({ "No Valid Data|The clipboard contains no valid MPE data.|1",
                                                      "No Valid Data|The clipboard contains no valid MPE data.|1" }));
}

TEST_F (MPEPanelTest, ResetReturnsAModulatorToItsDefaults)
{
    auto* gain = addModulator ("GainMPE");
    auto* pitch = addModulator ("PitchMPE", Modulation::Pitch);
    auto& p = makePanel();

    // Both modes are covered because the default gesture depends on the mode.
    for (auto* m : { gain, pitch })
    {
        // Lift is the default of neither mode, so the reset has to change the gesture in both
        // modulators.
        m->setAttribute (MPEModulator::GestureCC, (float) MPEModulator::Lift, dispatch::dontDispatch);
        m->setAttribute (MPEModulator::SmoothingTime, 5.0f, dispatch::dontDispatch);
        m->setAttribute (MPEModulator::SmoothedIntensity, 0.3f, dispatch::dontDispatch);
        m->setAttribute (MPEModulator::DefaultValue, 0.7f, dispatch::dontDispatch);
        m->getTable (0)->addTablePoint (0.5f, 0.1f);

        p.getModel().performMenuItem (*m, MPEPanelModel::Reset, {});

        for (int i : { (int) MPEModulator::GestureCC, (int) MPEModulator::SmoothingTime, (int) MPEModulator::DefaultValue,
                       (int) MPEModulator::SmoothedIntensity })
            EXPECT_EQ (m->getAttribute (i), m->getDefaultValue (i)) << m->getId() << " attribute " << i;

        // A table in its default state has two graph points, so the point added above has to be
        // gone.
        EXPECT_EQ (m->getTable (0)->getGraphPoints().size(), 2) << m->getId();
    }

    // The loop compares with getDefaultValue, which could itself answer the same for both modes;
    // these two lines pin the gesture expected for each.
    EXPECT_EQ (gain->getAttribute (MPEModulator::GestureCC), (float) MPEModulator::Press);
    EXPECT_EQ (pitch->getAttribute (MPEModulator::GestureCC), (float) MPEModulator::Glide);
}

TEST_F (MPEPanelTest, ResetAndPasteChangeTheModulatorAtOnceWhileTheAudioRuns)
{
    auto* source = addModulator ("SourceMPE");
    auto* target = addModulator ("TargetMPE");
    // The fixture owns the panel, so the model stays valid although no reference to the panel is
    // kept.
    auto& model = makePanel().getModel();

    source->setAttribute (MPEModulator::SmoothingTime, 750.0f, dispatch::dontDispatch);
    source->setAttribute (MPEModulator::SmoothedIntensity, 0.25f, dispatch::dontDispatch);
    model.performMenuItem (*source, MPEPanelModel::CopyValues, {});
    const auto content = MPEPanelModel::readClipboardText (clipboard.text);
    ASSERT_NE (content.xml, nullptr);

    // Neither waits for the audio to be suspended: the modulator has changed when the menu
    // item returns, on the message thread.
    RunningAudio audio (mc);

    // No message loop runs between the menu item and the checks. A paste that was only queued
    // would still show the old smoothing time here and fail.
    model.performMenuItem (*target, MPEPanelModel::PasteValues, content);
    EXPECT_EQ (target->getAttribute (MPEModulator::SmoothingTime), 750.0f);
    EXPECT_EQ (target->getAttribute (MPEModulator::SmoothedIntensity), 0.25f);
    EXPECT_EQ (target->getId(), "TargetMPE");

    // The source still has 750 and 0.25 from above, so both values have to change for these checks
    // to hold.
    model.performMenuItem (*source, MPEPanelModel::Reset, {});
    EXPECT_EQ (source->getAttribute (MPEModulator::SmoothingTime), source->getDefaultValue (MPEModulator::SmoothingTime));
    EXPECT_EQ (source->getAttribute (MPEModulator::SmoothedIntensity), source->getDefaultValue (MPEModulator::SmoothedIntensity));
}

//==============================================================================
TEST_F (MPEPanelTest, LooksAsBeforeWithThreeRows)
{
    auto* press = addModulator ("PressMPE");
    auto* glide = addModulator ("GlideMPE", Modulation::Pitch);
    auto* slide = addModulator ("SlideMPE");
    slide->setAttribute (MPEModulator::GestureCC, (float) MPEModulator::Slide, dispatch::dontDispatch);
    press->setAttribute (MPEModulator::SmoothedIntensity, 0.6f, dispatch::dontDispatch);

    for (auto* m : { press, glide, slide })
        mpe().addConnection (m);

    auto& p = makePanel (880, 360);
    switchOn();

    // The third one is bypassed: its name is dimmed.
    mpe().removeConnection (slide);
    mpe().addConnection (slide);
    slide->setBypassed (true, dispatch::dontDispatch);
    // The reconnection has to reach the list before the picture is taken, or the rows could be
    // drawn from the earlier state.
    settle();
    // With a selection the lower part shows the curve and the plot, so the picture covers the
    // editor as well as the rows.
    p.selectModulator (press);

    // The panel draws no background of its own: it is shown on the dark one of a tile.
    struct Backdrop : public juce::Component
    {
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colour (0xff262626)); }
    } backdrop;

    backdrop.setSize (p.getWidth(), p.getHeight());
    backdrop.addAndMakeVisible (p);

    EXPECT_MATCHES_REFERENCE_IMAGES (backdrop, "mpe-panel-three-rows");
    // The panel belongs to the fixture and outlives this local component, so it is taken out of it
    // before the backdrop goes.
    backdrop.removeChildComponent (&p);
}

} // namespace kobu::test
