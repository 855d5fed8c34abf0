// The script look-and-feel object: how scripts make and fill it (the global and local
// objects, the function table, the style-sheet name and variables, images), where components
// keep it, and its drawing requests (a paint function recorded and replayed, the framework's
// drawing without one or after a failure, the replay while a compilation holds the drawing
// lock, the graphics objects kept per component).

#include "../../components/ComponentTestHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "update/ReadWriteSpinLock.h"
#include "scripting/api/engine/ScriptedLookAndFeel.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "support/TemporaryFolder.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;

// The tests drive the object from two sides: scripts run through runInit, run and eval, and direct
// C++ calls on the pointer that lookAndFeelObject finds by the name of the script variable. So
// runInit has to come first in a test that looks one up, and the pointer is checked before use
// because a failed script would leave nothing to find.
class ScriptedLookAndFeelTest : public ContentTest
{
protected:
    /** One drawing request into a fresh 10 x 10 image; the image's centre pixel afterwards. */
    juce::Colour draw (ScriptedLookAndFeel& o, const char* name, const juce::var& properties,
                       const void* component = nullptr, bool* drawn = nullptr)
    {
        // The image starts fully transparent, so a centre pixel with alpha 0 afterwards means that
        // nothing was painted there. The tests use this to tell "left to the framework" from
        // "drawn".
        juce::Image image (juce::Image::ARGB, 10, 10, true);

        {
            // The inner scope ends the Graphics before the pixel is read, so that drawing still
            // held back by its context reaches the image first.
            juce::Graphics g (image);
            const auto result = o.callWithGraphics (g, name, properties, component, { 0, 0, 10, 10 });

            if (drawn != nullptr)
                *drawn = result;
        }

        return image.getPixelAt (5, 5);
    }

    // Builds the obj argument of a script function. An empty list gives an object without
    // properties, not a void value, so a script can still read obj.missing and fail only when it
    // calls it.
    static juce::var props (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        auto* obj = new juce::DynamicObject();

        for (const auto& [k, v] : values)
            obj->setProperty (k, v);

        // The var takes the first reference to the new object and so owns it; nothing here has to
        // delete it.
        return juce::var (obj);
    }
};

//==============================================================================
TEST_F (ScriptedLookAndFeelTest, GlobalObjectIsMadeOnceAndLocalObjectsAreNew)
{
    runInit ("const var g1 = Engine.createGlobalScriptLookAndFeel();\n"
             "const var g2 = Engine.createGlobalScriptLookAndFeel();\n"
             "const var l1 = Content.createLocalLookAndFeel();\n"
             "const var l2 = Content.createLocalLookAndFeel();\n");

    auto* g1 = lookAndFeelObject ("g1");
    ASSERT_NE (g1, nullptr);
    // Both script calls have to give the same pointer, because the global object belongs to the
    // controller and a second create call only hands it out again.
    EXPECT_EQ (g1, lookAndFeelObject ("g2"));
    EXPECT_TRUE (g1->isGlobal());
    EXPECT_EQ (mc.getScriptLookAndFeelObject(), g1);
    EXPECT_EQ (g1->getObjectName().toString(), "ScriptLookAndFeel");

    auto* l1 = lookAndFeelObject ("l1");
    ASSERT_NE (l1, nullptr);
    EXPECT_NE (l1, lookAndFeelObject ("l2"));
    EXPECT_NE (l1, g1);
    EXPECT_FALSE (l1->isGlobal());
    // Asked again after the local objects were checked: making them must not replace the global
    // one in the controller.
    EXPECT_EQ (mc.getScriptLookAndFeelObject(), g1);
}

TEST_F (ScriptedLookAndFeelTest, OnlyCallableValuesEnterTheFunctionTable)
{
    // A number, a text and a plain object: none of them can be called, so the table has to stay
    // empty and each name undefined.
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "laf.registerFunction(\"drawRotarySlider\", 5);\n"
             "laf.registerFunction(\"drawToggleButton\", \"text\");\n"
             "laf.registerFunction(\"drawComboBox\", {});\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    EXPECT_FALSE (o->hasRegisteredFunctions());
    EXPECT_EQ (o->getNumChildElements(), 0);
    EXPECT_FALSE (o->isFunctionDefined ("drawRotarySlider"));

    // The same name is registered twice. The second function replaces the first, so the table
    // keeps 1 entry and the call gives 2. The functions ignore their arguments, so the result
    // shows only which registration is kept.
    ASSERT_TRUE (run ("laf.registerFunction(\"drawRotarySlider\", function(g, obj) { return 1; });\n"
                      "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { return 2; });").wasOk());

    EXPECT_TRUE (o->hasRegisteredFunctions());
    EXPECT_TRUE (o->isFunctionDefined ("drawRotarySlider"));
    EXPECT_EQ (o->getNumChildElements(), 1);
    EXPECT_EQ ((int) o->callFunctionWithObject ("drawRotarySlider", {}), 2);
}

TEST_F (ScriptedLookAndFeelTest, TheDebuggerPlacesTheObjectAtItsFirstRegisteredFunction)
{
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "function first(g, obj) {}\n"
             "function second(g, obj) {}\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    EXPECT_EQ (o->getLocation().charNumber, 0) << "no function, no place";

    // The order matters: first goes in before second, and the location of the whole object is
    // expected to follow the entry that was registered first.
    ASSERT_TRUE (run ("laf.registerFunction(\"drawToggleButton\", first);\n"
                      "laf.registerFunction(\"drawComboBox\", second);").wasOk());

    auto* f = dynamic_cast<DebugableObjectBase*> (eval ("first").getObject());
    auto* g = dynamic_cast<DebugableObjectBase*> (eval ("second").getObject());
    ASSERT_TRUE (f != nullptr && g != nullptr);
    // These two checks give the comparison below its meaning. With a position of 0, or the same
    // position for both functions, the object's location couldn't show which function it came
    // from.
    ASSERT_NE (f->getLocation().charNumber, 0);
    ASSERT_NE (f->getLocation().charNumber, g->getLocation().charNumber);

    EXPECT_EQ (o->getLocation().charNumber, f->getLocation().charNumber);
    EXPECT_EQ (o->getLocation().fileName, f->getLocation().fileName);

    // Each entry of the table shows its function.
    ASSERT_EQ (o->getNumChildElements(), 2);
    // Entries keep the order of registration, so index 1 is drawComboBox with the function second.
    auto entry = o->getChildElement (1);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getValue().getObject(), eval ("second").getObject());
    EXPECT_NE (entry->getLocation().charNumber, 0);
}

TEST_F (ScriptedLookAndFeelTest, TheDebuggerPassesOverRegisteredCallablesWithoutAPlace)
{
    // A broadcaster is callable but has no place in the code: the object is placed at the
    // first function after it that has one.
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "const var bc = Engine.createBroadcaster({ \"a\": 1, \"b\": 2 });\n"
             "function located(g, obj) {}\n"
             "laf.registerFunction(\"drawToggleButton\", bc);\n"
             "laf.registerFunction(\"drawComboBox\", located);\n");

    auto* o = lookAndFeelObject ("laf");
    auto* f = dynamic_cast<DebugableObjectBase*> (eval ("located").getObject());
    ASSERT_TRUE (o != nullptr && f != nullptr);
    // Without this count the test could pass for the wrong reason: if the broadcaster were
    // refused, located would be the first entry and nothing would have been passed over.
    ASSERT_EQ (o->getNumChildElements(), 2) << "the broadcaster is a callable entry of the table";
    // A position of 0 stands for "no place", so the function has to have a real one before the
    // object's location is compared with it.
    ASSERT_NE (f->getLocation().charNumber, 0);

    EXPECT_EQ (o->getLocation().charNumber, f->getLocation().charNumber);
    EXPECT_EQ (o->getLocation().fileName, f->getLocation().fileName);
}

TEST_F (ScriptedLookAndFeelTest, InlineStyleSheetNamesAreTheHashOfTheCode)
{
    struct Case { const char* code; const char* name; };

    // h = h * 101 + c over the code points, in unsigned 64-bit arithmetic.
    const Case cases[] = {
        { "abc", "inline_999494" },
        { "", "inline_0" },
        { "a", "inline_97" },
        { "ab", "inline_9895" },
    };

    // Traced for "abc": 'a' gives 97, then 97 * 101 + 98 = 9895, then 9895 * 101 + 99 = 999494.
    // The empty text never enters the loop and stays at 0.
    for (const auto& c : cases)
        EXPECT_EQ (ScriptedLookAndFeel::createInlineStyleSheetName (c.code), juce::String (c.name)) << c.code;

    // Forty characters overflow 64 bits: the hash wraps and stays the same for the same text.
    const juce::String longCode = juce::String::repeatedString ("zz", 20);
    // Unsigned arithmetic wraps by definition, so the name is repeatable even past the range. With
    // 'z' = 122 the tenth character already exceeds 64 bits, so forty of them wrap many times.
    EXPECT_EQ (ScriptedLookAndFeel::createInlineStyleSheetName (longCode), ScriptedLookAndFeel::createInlineStyleSheetName (longCode));
    EXPECT_NE (ScriptedLookAndFeel::createInlineStyleSheetName (longCode), ScriptedLookAndFeel::createInlineStyleSheetName (longCode + "z"));

    // An inline sheet sets name and code together: the name is derived from the code, and the code
    // is kept as it was given.
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "laf.setInlineStyleSheet(\"abc\");\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    EXPECT_EQ (o->getStyleSheetName(), "inline_999494");
    EXPECT_EQ (o->getStyleSheetCode(), "abc");

    // A file name replaces the inline sheet completely. The file doesn't exist, so the code
    // becomes empty instead of keeping "abc", while the name is still stored and nothing is
    // reported.
    ASSERT_TRUE (run ("laf.setStyleSheet(\"missing.css\");").wasOk());
    EXPECT_EQ (o->getStyleSheetName(), "missing.css");
    EXPECT_TRUE (o->getStyleSheetCode().isEmpty());
    EXPECT_EQ (o->getLastSilentReport(), "");

    // Another extension is reported silently, and the name is still looked up.
    takeConsole();
    ASSERT_TRUE (run ("laf.setStyleSheet(\"sheet.txt\");").wasOk());
    EXPECT_EQ (o->getLastSilentReport(), "the file must have the .css extension.");
    EXPECT_EQ (o->getStyleSheetName(), "sheet.txt");
    EXPECT_EQ (takeConsole(), "");
}

TEST_F (ScriptedLookAndFeelTest, StyleSheetPropertiesAreConvertedByType)
{
    // The colours come as numbers and as hex text, and both have to end as '#' with eight digits,
    // alpha first. The value 0 is the edge case: it must keep its leading zeros and become
    // #00000000. Values of the other types pass unchanged, so 12 with "px" gets no unit appended.
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "laf.setStyleSheetProperty(\"opaque\", 0xFF112233, \"color\");\n"
             "laf.setStyleSheetProperty(\"clear\", 0x00000000, \"color\");\n"
             "laf.setStyleSheetProperty(\"hexText\", \"0x80FF0000\", \"color\");\n"
             "laf.setStyleSheetProperty(\"plain\", 12, \"px\");\n"
             "laf.setStyleSheetProperty(\"text\", \"bold\", \"\");\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    // The properties live in a ValueTree of their own, with the property name as identifier and
    // the converted value as its value.
    const auto tree = o->getAdditionalProperties();
    EXPECT_EQ (tree.getType().toString(), "additionalProperties");

    struct Case { const char* id; juce::var expected; };
    const Case cases[] = {
        { "opaque", "#FF112233" },
        { "clear", "#00000000" },
        { "hexText", "#80FF0000" },
        { "plain", 12 },
        { "text", "bold" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tree.getProperty (c.id), c.expected) << c.id;
}

TEST_F (ScriptedLookAndFeelTest, UnknownImagesAreNotLoaded)
{
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "laf.loadImage(\"{PROJECT_FOLDER}nothing_here.png\", \"knob\");\n");

    // The report of the missing image is silent.
    EXPECT_EQ (takeConsole(), "");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    // The report repeats the reference as the script wrote it, with the {PROJECT_FOLDER} wildcard
    // unresolved.
    EXPECT_EQ (o->getLastSilentReport(), "Image {PROJECT_FOLDER}nothing_here.png not found. ");
    EXPECT_FALSE ((bool) eval ("laf.isImageLoaded(\"knob\")"));
    EXPECT_FALSE (o->getLoadedImage ("knob").isValid());

    // A paint function that draws an image of a name that is not loaded draws the grey
    // placeholder box with its black frame and text, as a panel does.
    ASSERT_TRUE (run ("laf.registerFunction(\"drawThing\", function(g, obj) { g.drawImage(\"knob\", [0, 0, 10, 10], 0, 0); });").wasOk());
    bool drawn = false;
    // An opaque centre pixel proves that the placeholder was painted, since the image starts with
    // alpha 0. The request also counts as drawn: a missing picture is not a failure of the paint
    // function.
    EXPECT_EQ (draw (*o, "drawThing", props ({}), nullptr, &drawn).getAlpha(), 0xff);
    EXPECT_TRUE (drawn);

    // Unloading with nothing loaded has to be harmless and must not make the name appear as
    // loaded.
    ASSERT_TRUE (run ("laf.unloadAllImages();").wasOk());
    EXPECT_FALSE ((bool) eval ("laf.isImageLoaded(\"knob\")"));
}

TEST_F (ScriptedLookAndFeelTest, APaintFunctionDrawsALoadedImageByItsPrettyName)
{
    TemporaryFolder folder;
    const auto red = folder.getChildFile ("red.png");
    const auto blue = folder.getChildFile ("blue.png");

    // Writes two real PNG files in plain colours, so that the centre pixel alone tells which
    // picture was drawn.
    for (auto [file, colour] : { std::pair { red, juce::Colours::red }, std::pair { blue, juce::Colours::blue } })
    {
        juce::Image picture (juce::Image::ARGB, 10, 10, true);
        picture.clear (picture.getBounds(), colour);
        // The stream is closed at the end of each round, so the file is complete before the script
        // below loads it.
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    // The full path goes into the script text, while the paint function knows only the name
    // "knob". This lets the tests below exchange the picture without registering the function
    // again.
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "laf.loadImage(\"" + red.getFullPathName() + "\", \"knob\");\n"
             "laf.registerFunction(\"drawThing\", function(g, obj) { g.drawImage(\"knob\", [0, 0, 10, 10], 1.0, 0); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    EXPECT_TRUE ((bool) eval ("laf.isImageLoaded(\"knob\")"));
    EXPECT_EQ (draw (*o, "drawThing", props ({})).getARGB(), juce::Colours::red.getARGB());

    // The same pretty name with another file replaces the picture.
    ASSERT_TRUE (run ("laf.loadImage(\"" + blue.getFullPathName() + "\", \"knob\");").wasOk());
    EXPECT_EQ (draw (*o, "drawThing", props ({})).getARGB(), juce::Colours::blue.getARGB());

    // A file that can't be loaded under a listed name leaves the name listed without a
    // picture, without a report: the paint function draws the placeholder.
    takeConsole();
    // An earlier step may have left a report, so the text is compared with its state before the
    // failed load instead of with an empty string.
    const auto reportBefore = o->getLastSilentReport();
    ASSERT_TRUE (run ("laf.loadImage(\"" + folder.getChildFile ("missing.png").getFullPathName() + "\", \"knob\");").wasOk());
    // isImageLoaded tells whether the name is listed, not whether a picture is there: it stays
    // true here while getLoadedImage gives an invalid image. Code that needs the picture has to
    // check the image itself.
    EXPECT_TRUE ((bool) eval ("laf.isImageLoaded(\"knob\")"));
    EXPECT_FALSE (o->getLoadedImage ("knob").isValid());
    const auto afterFailedReload = draw (*o, "drawThing", props ({}));
    EXPECT_EQ (afterFailedReload.getAlpha(), 0xff);
    // Opaque but not blue: the placeholder was painted, and the picture of the earlier load is
    // really gone.
    EXPECT_NE (afterFailedReload.getARGB(), juce::Colours::blue.getARGB());
    EXPECT_EQ (o->getLastSilentReport(), reportBefore);
    EXPECT_EQ (takeConsole(), "");

    // The same reference once more, now that the file exists: a name without a picture
    // tries again.
    {
        // The file is written to the very path that failed before, so the next loadImage passes an
        // unchanged reference. An early exit for "same name, same reference" must therefore apply
        // only when a picture is present.
        juce::Image picture (juce::Image::ARGB, 10, 10, true);
        picture.clear (picture.getBounds(), juce::Colours::green);
        juce::FileOutputStream out (folder.getChildFile ("missing.png"));
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }

    ASSERT_TRUE (run ("laf.loadImage(\"" + folder.getChildFile ("missing.png").getFullPathName() + "\", \"knob\");").wasOk());
    EXPECT_EQ (draw (*o, "drawThing", props ({})).getARGB(), juce::Colours::green.getARGB());

    // Another picture loads under the name.
    ASSERT_TRUE (run ("laf.loadImage(\"" + red.getFullPathName() + "\", \"knob\");").wasOk());
    EXPECT_EQ (draw (*o, "drawThing", props ({})).getARGB(), juce::Colours::red.getARGB());

    // This removes the pictures but not the registered function, so the next request is still
    // drawn by the script and shows the placeholder.
    ASSERT_TRUE (run ("laf.unloadAllImages();").wasOk());
    const auto placeholder = draw (*o, "drawThing", props ({}));
    EXPECT_EQ (placeholder.getAlpha(), 0xff);
    EXPECT_NE (placeholder.getARGB(), juce::Colours::blue.getARGB());
}

TEST_F (ScriptedLookAndFeelTest, ComponentsBelowAParentShareItsObjectUntilItIsCleared)
{
    // Knob is put below Panel before the object is set, and Other stays outside as the
    // counter-check: it must not receive the object.
    runInit ("const var panel = Content.addLabel(\"Panel\", 0, 0);\n"
             "const var knob = Content.addKnob(\"Knob\", 0, 0);\n"
             "knob.set(\"parentComponent\", \"Panel\");\n"
             "const var other = Content.addButton(\"Other\", 0, 0);\n"
             "const var laf = Content.createLocalLookAndFeel();\n"
             "panel.setLocalLookAndFeel(laf);\n");
    // An ASSERT that fails inside a helper returns only from that helper. The test has to stop
    // here itself, or the component pointers below could be used after a script that failed.
    ASSERT_FALSE (HasFatalFailure());

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    EXPECT_EQ (component ("Panel")->getLocalLookAndFeel().getObject(), o);
    EXPECT_EQ (component ("Knob")->getLocalLookAndFeel().getObject(), o);
    EXPECT_EQ (component ("Other")->getLocalLookAndFeel().getObject(), nullptr);

    // Any other value clears the panel's own only.
    ASSERT_TRUE (run ("panel.setLocalLookAndFeel(5);").wasOk());
    // Panel loses the object but Knob keeps it, so each component holds a reference of its own and
    // doesn't ask its parent at the time of drawing.
    EXPECT_EQ (component ("Panel")->getLocalLookAndFeel().getObject(), nullptr);
    EXPECT_EQ (component ("Knob")->getLocalLookAndFeel().getObject(), o);
}

//==============================================================================
TEST_F (ScriptedLookAndFeelTest, PaintFunctionsDrawWhatTheyRecord)
{
    // The counter shows whether the script function really ran, which the pixel alone can't tell.
    // The number 12 is refused at registration, so "notAFunction" behaves like a name that was
    // never registered.
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "var calls = 0;\n"
             "laf.registerFunction(\"drawThing\", function(g, obj) { calls = calls + 1; g.fillAll(obj.colour); });\n"
             "laf.registerFunction(\"notAFunction\", 12);\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);

    bool drawn = false;
    // The cast is needed because 0xffff0000 is an unsigned int in C++, for which juce::var has no
    // constructor, and as an int it would turn negative.
    EXPECT_EQ (draw (*o, "drawThing", props ({ { "colour", (juce::int64) 0xffff0000 } }), nullptr, &drawn).getARGB(), 0xffff0000u);
    EXPECT_TRUE (drawn);
    EXPECT_EQ ((int) eval ("calls"), 1);

    // No function of the name, or a value that cannot be called: the framework draws.
    for (const char* name : { "drawOther", "notAFunction" })
    {
        // A result of false with an untouched image is the agreement with the caller: nothing was
        // painted, so it can do its own drawing.
        EXPECT_EQ (draw (*o, name, props ({}), nullptr, &drawn).getAlpha(), 0) << name;
        EXPECT_FALSE (drawn) << name;
    }

    EXPECT_EQ ((int) eval ("calls"), 1);
}

TEST_F (ScriptedLookAndFeelTest, AFailingFunctionShowsThePreviousDrawingOnceReportsOnceThenTheFrameworkDraws)
{
    // One function can succeed and fail: without the property "fail" it only fills, with it the
    // call of the undefined obj.missing raises a script error after the fill was recorded.
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "laf.registerFunction(\"drawThing\", function(g, obj)\n"
             "{\n"
             "    g.fillAll(0xff00ff00);\n"
             "    if (obj.fail) obj.missing.call();\n"
             "});\n"
             "laf.registerFunction(\"drawElse\", function(g, obj) { g.fillAll(0xff0000ff); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    // Only the address is used, as the key that stands for a component. The requests below have to
    // pass the same one, because the previous drawing is looked up by it.
    int component = 0;

    bool drawn = false;
    // This good call has to come first: it leaves the recording that the failing call falls back
    // on.
    EXPECT_EQ (draw (*o, "drawThing", props ({}), &component, &drawn).getARGB(), 0xff00ff00u);
    EXPECT_TRUE (o->getLastResult().wasOk());

    takeConsole();

    // The failing call still counts as drawn and shows the last good recording, never half of
    // its own. Its error reaches the console.
    EXPECT_EQ (draw (*o, "drawThing", props ({ { "fail", true } }), &component, &drawn).getARGB(), 0xff00ff00u);
    EXPECT_TRUE (drawn);
    EXPECT_TRUE (o->getLastResult().failed());

    const auto console = takeConsole();
    // The trim removes the final line break, which would count as a second, empty line. An empty
    // console would give 0 lines, so the check finds both a missing and a repeated report.
    EXPECT_EQ (juce::StringArray::fromLines (console.trim()).size(), 1) << console;
    EXPECT_TRUE (console.startsWith ("drawThing: ")) << console;

    // From now on every paint function of the object is left to the framework.
    for (const char* name : { "drawThing", "drawElse" })
    {
        // drawElse never failed itself and is still refused: the failure is kept for the whole
        // object, not for a single function.
        EXPECT_EQ (draw (*o, name, props ({}), &component, &drawn).getAlpha(), 0) << name;
        EXPECT_FALSE (drawn) << name;
    }

    EXPECT_EQ (takeConsole(), "") << "reported once";

    // Value-returning calls do not look at the failure.
    ASSERT_TRUE (run ("laf.registerFunction(\"getSize\", function(obj) { return 24; });").wasOk());
    EXPECT_EQ ((int) o->callFunctionWithObject ("getSize", {}), 24);
}

TEST_F (ScriptedLookAndFeelTest, ValueFunctionsThatFailGiveVoidAndPaintingGoesOn)
{
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "laf.registerFunction(\"getSize\", function(obj) { return obj.missing.call(); });\n"
             "laf.registerFunction(\"drawThing\", function(g, obj) { g.fillAll(0xffffffff); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    // A failing function and a name that isn't registered look the same to the caller: both give
    // void, so a caller needs a default value for that case.
    EXPECT_TRUE (o->callFunctionWithObject ("getSize", props ({})).isVoid());
    EXPECT_TRUE (o->callFunctionWithObject ("nothing", props ({})).isVoid());
    // The result has to stay ok after the failing getSize. It is what switches painting off, so an
    // error stored there would make the request below fall to the framework.
    EXPECT_TRUE (o->getLastResult().wasOk());
    EXPECT_EQ (draw (*o, "drawThing", props ({})).getARGB(), 0xffffffffu);
}

TEST_F (ScriptedLookAndFeelTest, WhileACompilationHoldsTheLockTheLastRecordingIsReplayed)
{
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "var calls = 0;\n"
             "laf.registerFunction(\"drawThing\", function(g, obj) { calls = calls + 1; g.fillAll(obj.colour); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    int component = 0;
    // Records red for this component while the lock is free. Without this recording there would be
    // nothing to replay later.
    EXPECT_EQ (draw (*o, "drawThing", props ({ { "colour", (juce::int64) 0xffff0000 } }), &component).getARGB(), 0xffff0000u);

    auto& lock = mc.getJavascriptThreadPool().getDrawingLock();
    // Two flags make the order certain: locked tells the test that the lock is held, release tells
    // the thread to let it go.
    std::atomic<bool> locked { false }, release { false };

    std::thread compiler ([&]
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (lock);
        locked = true;

        while (! release)
            std::this_thread::yield();
    });

    // Drawing before the lock is held could run the function normally, and the test would then see
    // blue and a second call.
    while (! locked)
        std::this_thread::yield();

    bool drawn = false;
    // The request asks for blue but has to return at once with the red recording. If it waited for
    // the lock instead, the test would hang, because release is set only after this line.
    const auto pixel = draw (*o, "drawThing", props ({ { "colour", (juce::int64) 0xff0000ff } }), &component, &drawn);
    // The flag has to be set before the join, or both threads would wait for each other. Both come
    // before the checks, so that eval runs with the lock free.
    release = true;
    compiler.join();

    EXPECT_TRUE (drawn);
    EXPECT_EQ (pixel.getARGB(), 0xffff0000u);
    // Still 1 from the first drawing: a replay paints the recorded actions and doesn't enter the
    // script.
    EXPECT_EQ ((int) eval ("calls"), 1);

    // Once the lock is free again, the function runs again.
    EXPECT_EQ (draw (*o, "drawThing", props ({ { "colour", (juce::int64) 0xff0000ff } }), &component).getARGB(), 0xff0000ffu);
}

TEST_F (ScriptedLookAndFeelTest, GraphicsObjectsAreKeptPerComponentAndDroppedWithIt)
{
    runInit ("const var laf = Content.createLocalLookAndFeel();\n"
             "laf.registerFunction(\"drawThing\", function(g, obj) { g.fillAll(obj.colour); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    // Two variables give two different addresses, and so two components.
    int a = 0, b = 0;

    draw (*o, "drawThing", props ({ { "colour", (juce::int64) 0xffff0000 } }), &a);
    draw (*o, "drawThing", props ({ { "colour", (juce::int64) 0xff00ff00 } }), &b);
    draw (*o, "drawThing", props ({ { "colour", (juce::int64) 0xff0000ff } }), nullptr);
    draw (*o, "drawThing", props ({ { "colour", (juce::int64) 0xff0000ff } }), nullptr);
    // Four requests make 3 entries: one for a, one for b, and one that both requests without a
    // component share.
    EXPECT_EQ (o->getNumGraphicsCacheEntries(), 3);

    // Removal goes by address, so the entries of b and of the null component stay. A component has
    // to do this when it goes away, or a later one at the same address could meet its old entry.
    o->removeGraphicsCacheEntriesFor (&a);
    EXPECT_EQ (o->getNumGraphicsCacheEntries(), 2);

    // A style sheet recorded against the old entries empties the cache.
    ASSERT_TRUE (run ("laf.setInlineStyleSheet(\"button { color: red; }\");").wasOk());
    EXPECT_EQ (o->getNumGraphicsCacheEntries(), 0);
}

} // namespace kobu::test
