// How dialogs look: pages painted into images and compared with reference images.

#include "multipage/factory/ui/Table.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/ComponentImage.h"
#include "ui/laf/PathFactory.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::multipage::test
{

namespace
{
    // A dialog that is ready to paint: the style sheet is loaded and the first page is built in
    // the constructor. The dialog is a plain member here, so tests can hand it straight to the
    // image comparison.
    struct PaintedDialog
    {
        explicit PaintedDialog (const juce::String& json)
            : description (juce::JSON::parse (json)),
              state (new State (description)),
              dialog (description, *state)
        {
            // Without this step the dialog has no style sheet and paints itself red, as the last
            // test shows.
            dialog.loadStyleFromLayoutData();
            dialog.refreshCurrentPage();
        }

        // Shuts the state down while the dialog still exists. The members are then destroyed in
        // reverse order, the dialog before the state it refers to.
        ~PaintedDialog()                { state->shutDown(); }

        juce::var description;
        State::Ptr state;
        Dialog dialog;
    };
}

TEST (MultipageDialogImage, EmptyDescription)
{
    // No properties and no pages: the dialog must still paint its frame.
    PaintedDialog p ("{}");
    EXPECT_MATCHES_REFERENCE_IMAGES (p.dialog, "dialog-empty");
}

TEST (MultipageDialogImage, PageWithInputsAndAFailedCheck)
{
    // "name" is required but has no value in the state, which makes the check fail. "$user" in the
    // welcome text is replaced by "Ann".
    PaintedDialog p (R"({"Properties": {"Header": "Install", "Subtitle": "Choose where the samples go"},
                         "GlobalState": {"user": "Ann"},
                         "Children": [{"Type": "List", "Children": [
                             {"Type": "MarkdownText", "Text": "### Welcome, $user\nPlease fill in the fields below."},
                             {"Type": "TextInput", "ID": "name", "Text": "Name", "Required": true},
                             {"Type": "TextInput", "ID": "folder", "Text": "Folder", "EmptyText": "/path/to/samples"}]},
                           {"Type": "List"}]})");
    // Tries to go to the second page; the failed check keeps the first one in view, now with its
    // error.
    p.dialog.navigate (true);
    EXPECT_MATCHES_REFERENCE_IMAGES (p.dialog, "dialog-failed-check");
}

TEST (MultipageDialogImage, AMultiLineInputFillsItsRow)
{
    // The notes editor is as high as its "Height" (at least 80 px), the name field one line.
    PaintedDialog p (R"({"Properties": {"Header": "Preset", "Subtitle": "Describe the sound"},
                         "GlobalState": {"name": "Warm Pad", "notes": "Slow attack\nLong release"},
                         "Children": [{"Type": "List", "Children": [
                             {"Type": "TextInput", "ID": "name", "Text": "Name"},
                             {"Type": "TextInput", "ID": "notes", "Text": "Notes", "Multiline": true, "Height": 120}]}]})");
    // The name field beside the notes shows that a row's height follows its own input.
    EXPECT_MATCHES_REFERENCE_IMAGES (p.dialog, "dialog-multiline-input");
}

TEST (MultipageDialogImage, FontAndImageAssets)
{
    juce::MemoryBlock font;
    ASSERT_TRUE (juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf").loadFileAsData (font));

    // A picture with a diagonal gradient and a white ring, so that scaling shows.
    juce::Image picture (juce::Image::ARGB, 120, 60, true);
    {
        // The inner block ends the drawing before the picture is encoded.
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient (juce::Colours::darkorange, 0.0f, 0.0f, juce::Colours::teal, 120.0f, 60.0f, false));
        // Called without a colour, fillAll() uses the current fill, which is the gradient.
        g.fillAll();
        g.setColour (juce::Colours::white);
        // A circle of 40 px in the centre of the 120 x 60 picture: uneven scaling would turn it
        // into a visible oval.
        g.drawEllipse (40.0f, 10.0f, 40.0f, 40.0f, 4.0f);
    }

    juce::MemoryOutputStream png;
    // Encoded in memory, as the asset needs the bytes of a PNG file and not raw pixels.
    juce::PNGImageFormat().writeImageToStream (picture, png);

    // The last raw string needs its own delimiter, because the image link in the Markdown text
    // ends in a bracket followed by a quote, which would close a plain one. The link asks for a
    // width of 240 px, twice that of the picture.
    PaintedDialog p (R"({"Properties": {"Header": "Assets", "Subtitle": "A font and a picture of the dialog"},
                         "Assets": [{"Type": 2, "ID": "serif", "Data": ")" + font.toBase64Encoding() + R"("},
                                    {"Type": 0, "ID": "picture", "Data": ")" + png.getMemoryBlock().toBase64Encoding() + R"json("}],
                         "LayoutData": {"Style": "@font-face { font-family: Serif; src: url('${serif}'); } #serif { font-family: Serif; font-size: 24px; }"},
                         "Children": [{"Type": "List", "Children": [
                             {"Type": "SimpleText", "ID": "serif", "Text": "Set in the font of the dialog"},
                             {"Type": "MarkdownText", "Text": "The picture of the dialog:\n\n![Picture](/picture:240px)"}]}]})json");
    EXPECT_MATCHES_REFERENCE_IMAGES (p.dialog, "dialog-assets");
}

TEST (MultipageDialogImage, TablesWithAStoredRowAndWithoutRows)
{
    // Rows are separated by line breaks and cells by bars. The columns cover a width in percent, a
    // fixed width and none. The state stores row 1 for the first table, and the second has no rows
    // and shows its EmptyText.
    PaintedDialog p (R"({"Properties": {"Header": "Samples", "Subtitle": "Pick the library to install"},
                         "GlobalState": {"library": 1},
                         "Children": [{"Type": "List", "Children": [
                             {"Type": "Table", "ID": "library", "Columns": "name:Name;width:60%\nname:Size;width:120\nname:Format",
                              "Items": "Strings|1.2 GB|mavo\nPiano|800 MB|wav\nDrums|350 MB|mavo\nChoir|2.1 GB|mavo"},
                             {"Type": "Table", "ID": "empty", "Columns": "name:Name\nname:Size", "EmptyText": "Nothing installed yet", "Style": "height: 90px;"}]}]})");
    auto* library = dynamic_cast<factory::Table*> (p.dialog.findPageBaseForID ("library"));
    ASSERT_NE (library, nullptr);
    // Rows count from zero, so this moves the selection from the stored "Piano" to "Drums".
    library->table.selectRow (2);

    auto* empty = p.dialog.findPageBaseForID ("empty");
    ASSERT_NE (empty, nullptr);
    // Checked as a number too, so that a wrong height is reported directly and not just as a
    // differing image.
    EXPECT_EQ (empty->getHeight(), 90) << "the element's Style reaches the list it wraps";
    EXPECT_EQ (library->getHeight(), 250) << "the default height of a table";
    EXPECT_MATCHES_REFERENCE_IMAGES (p.dialog, "dialog-tables");
}

// The body's background is the dialog's: it fills the margin around the body's boxes too, at
// every scale.
TEST (MultipageDialogImage, TheBodyBackgroundFillsTheWholeDialog)
{
    // The margin is wide enough to sample the background outside the boxes.
    PaintedDialog p (R"({"LayoutData": {"Style": "body { margin: 30px; background: #2050a0; }"}})");

    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = kobu::test::paintAtScale (p.dialog, scale);

        // Points are given in unscaled pixels: (15, 300) lies inside the left margin of 30 px and
        // is read at (30, 600) for scale 2. The other two lie near opposite corners.
        for (const auto& at : { juce::Point<int> (2, 2), juce::Point<int> (15, 300), juce::Point<int> (790, 590) })
            EXPECT_EQ (image.getPixelAt ((int) ((float) at.x * scale), (int) ((float) at.y * scale)).getARGB(), 0xff2050a0u)
                << "at " << at.toString();

        // 40 px from the top is 10 px below the margin, so this point already shows the header's
        // own colour and proves that the background does not cover the boxes.
        EXPECT_EQ (image.getPixelAt ((int) (400.0f * scale), (int) (40.0f * scale)).getARGB(), 0xff262626u)
            << "the header inside the margin";
    }

    EXPECT_MATCHES_REFERENCE_IMAGES (p.dialog, "dialog-body-margin");
}

// The dialog's own icons as its buttons show them, each fitted into a square; a name it does
// not know gives nothing, and the names its elements ask for are listed as its icons.
TEST (MultipageDialogImage, TheBuiltInIcons)
{
    PaintedDialog p ("{}");

    // Paints the six icons side by side in cells of 40 px, so that one reference image covers them
    // all.
    struct IconStrip : juce::Component
    {
        // The width is six cells and has to grow with the list of names in paint().
        explicit IconStrip (Dialog& d) : dialog (d) { setSize (6 * 40, 40); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff202020));
            g.setColour (juce::Colours::white);
            int x = 0;

            for (const auto* name : { "stop", "retry", "close", "help", "add", "edit" })
            {
                auto path = dialog.createPath (name);
                // Fits the icon into its cell less 4 px on each side: the first goes into a 32 px
                // square at (4, 4), the second into one at (44, 4).
                PathFactory::scalePath (path, juce::Rectangle<int> (x, 0, 40, 40).reduced (4).toFloat());
                g.fillPath (path);
                x += 40;
            }
        }

        Dialog& dialog;
    } strip (p.dialog);

    EXPECT_MATCHES_REFERENCE_IMAGES (strip, "dialog-icons");
    // An unknown name gives an empty path, which can be painted without a special case.
    EXPECT_TRUE (p.dialog.createPath ("unknown").isEmpty());

    // Painting the strip has already asked for icons, so the list is emptied to observe the next
    // calls alone.
    p.dialog.iconIds.clear();
    p.dialog.createPath ("stop");
    // "stop" has a path, as the strip shows, but asking for it puts nothing on the list.
    EXPECT_TRUE (p.dialog.iconIds.isEmpty());
    p.dialog.createPath ("help");
    // Asking for one of the element icons lists the whole group of four, in this order.
    EXPECT_EQ (p.dialog.iconIds, juce::StringArray ({ "close", "help", "add", "edit" }));
}

TEST (MultipageDialogImage, WithoutStyleSheetsTheDialogIsRed)
{
    const auto description = juce::JSON::parse ("{}");
    State::Ptr state (new State (description));
    // Built by hand because PaintedDialog would load the style sheet, which this test has to leave
    // out.
    Dialog dialog (description, *state);
    dialog.refreshCurrentPage();

    const auto image = kobu::test::paintIntoImage (dialog);
    // A pixel in the middle must be opaque red, the sign that no style sheet is loaded.
    EXPECT_EQ (image.getPixelAt (400, 300).getARGB(), 0xffff0000u);
    // The dialog is still alive here; it is destroyed at the end of the test, before the state
    // that was declared ahead of it.
    state->shutDown();
}

} // namespace kobu::multipage::test
