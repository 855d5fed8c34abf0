// The pools of a file handler and the small pool helpers of the pool tables.

#include "PoolTestHelpers.h"

#include "identifiers/StaticTypefaces.h"
#include "resources/pools/ScriptObjectConversion.h"
#include "support/ReferenceImage.h"

namespace kobu::test
{

// Builds pool collections over the project's file handler and checks which directory types get a
// pool, under which name and with which cache. Each test constructs its own collection, because
// the pools it holds are settled at construction and depend on the expansion type set before. The
// other tests need no controller: they call the image helpers, the pool ids and the conversion
// between script objects and value trees directly.
class PoolCollectionTest : public ProductFolderTest
{
protected:
    PoolTestController mc;
};

TEST_F (PoolCollectionTest, EachResourceKindHasItsPoolAndOnlyImagesShareTheirCache)
{
    for (bool expansionsEnabled : { false, true })
    {
        SCOPED_TRACE (expansionsEnabled ? "expansions enabled" : "expansions disabled");

        // The type has to be set before the collection below is built; a collection made earlier
        // would not gain or lose its text pool.
        if (expansionsEnabled)
            mc.getExpansions().setExpansionType<Expansion>();
        else
            mc.getExpansions().setExpansionType<ExpansionHandler::Disabled>();

        PoolCollection collection (&mc, &mc.getProject());

        // The loop also visits the indices that have no pool, so an unexpected pool fails as much
        // as a missing one. Index 4 has to give null in both passes, index 10 only in the first.
        for (int i = 0; i < FileHandlerBase::numSubDirectoryTypes; ++i)
        {
            SCOPED_TRACE (i);
            auto* pool = collection.getPoolBase ((FileHandlerBase::DirectoryType) i);

            // Pools at 0 to 3 always, the sampler's sound pool at 5 (see the next test), and the
            // text pool at 10 only with expansions.
            if (i == FileHandlerBase::Samples)
                continue;

            const bool expected = i <= FileHandlerBase::MidiFiles
                                   || (i == FileHandlerBase::AdditionalSourceCode && expansionsEnabled);

            EXPECT_EQ (pool != nullptr, expected);

            if (pool != nullptr)
            {
                // The comparison works in both directions: the image pool must use the shared
                // cache, and a pool of another kind that used it would fail.
                EXPECT_EQ (pool->isUsingSharedCache(), i == FileHandlerBase::Images);
                EXPECT_EQ (pool->getFileTypeName().toString(), FileHandlerBase::getSubDirectoryName (i));
                EXPECT_EQ (pool->getFileHandler(), &mc.getProject());
            }
        }

        // Compares addresses: the lookup by data type has to give the very pool that the named
        // getter gives, not a second one.
        EXPECT_EQ (collection.getPool<juce::Image>(), &collection.getImagePool());
        EXPECT_EQ (collection.getAdditionalDataPool() != nullptr, expansionsEnabled);
    }

    // The project's collection is built before the expansion handler exists: no text pool.
    EXPECT_EQ (mc.getProjectPools().getAdditionalDataPool(), nullptr);
}

TEST_F (PoolCollectionTest, TheSamplesPoolIsTheSamplersSoundPool)
{
    PoolCollection collection (&mc, &mc.getProject());

    // A collection holds the sampler's sound pool at the samples index.
    ASSERT_NE (collection.getPoolBase (FileHandlerBase::Samples), nullptr);

    EXPECT_EQ (collection.getPoolBase (FileHandlerBase::Samples)->getFileTypeName().toString(),
               FileHandlerBase::getSubDirectoryName (FileHandlerBase::Samples));
}

TEST (PoolHelpers, ImageDataDescribesTheSizeAndTheHalfSizeOfEvenImages)
{
    struct Case
    {
        juce::Image image;
        const char* size;
        // The pointer serves as a flag as well as the expected text, so null asks for the property
        // to be absent rather than empty.
        const char* nonRetina;   // null when it must be absent
    };

    // One odd side is enough to drop the half size: 301 x 200 and 300 x 201 have none, while 300 x
    // 200 halves to 150 x 100. A null image measures 0 x 0, and as 0 is even its half size is
    // present.
    const Case cases[] =
    {
        { juce::Image (juce::Image::ARGB, 300, 200, true), "300 px x 200 px", "150 px x 100 px" },
        { juce::Image (juce::Image::ARGB, 301, 200, true), "301 px x 200 px", nullptr },
        { juce::Image (juce::Image::ARGB, 300, 201, true), "300 px x 201 px", nullptr },
        { juce::Image(),                                   "0 px x 0 px",     "0 px x 0 px" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);

        // Starts void, so fillImageData has to create the object itself; the getDynamicObject call
        // below would otherwise give null.
        juce::var data;
        PoolHelpers::fillImageData (c.image, data);

        EXPECT_EQ (data["Size"].toString(), c.size);
        // The colon and the trailing space belong to the property name, and a lookup without them
        // finds nothing.
        EXPECT_EQ (data.getDynamicObject()->hasProperty ("Non-retina size: "), c.nonRetina != nullptr);

        if (c.nonRetina != nullptr)
        {
            EXPECT_EQ (data["Non-retina size: "].toString(), c.nonRetina);
        }
    }

    // Existing properties are kept.
    juce::var data (new juce::DynamicObject());
    data.getDynamicObject()->setProperty ("ChunkStart", 3);
    PoolHelpers::fillImageData (juce::Image (juce::Image::ARGB, 2, 2, true), data);
    EXPECT_EQ ((int) data["ChunkStart"], 3);
}

TEST (PoolHelpers, TheMissingImageIsGreyWithABlackFrame)
{
    auto image = PoolHelpers::createMissingImage (80, 40);

    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 80);
    EXPECT_EQ (image.getHeight(), 40);
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xff000000u);
    EXPECT_EQ (image.getPixelAt (79, 39).getARGB(), 0xff000000u);
    // This point lies inside the frame, halfway down at the left edge and clear of the centred
    // text, so it shows the plain background.
    EXPECT_EQ (image.getPixelAt (3, 20).getARGB(), 0xff808080u);

    // The text is drawn in black inside.
    bool anyDarkInside = false;

    // The bounds leave out the frame, which covers row and column 0, row 39 and column 79, and one
    // more pixel on each side. The grey background has a brightness of about 0.5, so only the text
    // can fall below 0.3.
    for (int y = 2; y < 38; ++y)
        for (int x = 2; x < 78; ++x)
            anyDarkInside |= image.getPixelAt (x, y).getBrightness() < 0.3f;

    EXPECT_TRUE (anyDarkInside);

    // "Missing" is set in the embedded bold face at 14, centred inside the frame, whatever
    // fonts the system has.
    const auto draw = [] { return PoolHelpers::createMissingImage (80, 40); };
    EXPECT_TRUE (drawsTextOnlyInEmbeddedFaces (draw));

    // Draws the expected picture by hand in the same size. The background comes first, since a
    // later fill would cover the frame and the text. The text area is the image less one pixel of
    // frame on each side: 80 - 2 = 78 wide and 40 - 2 = 38 high.
    juce::Image text (juce::Image::ARGB, 80, 40, true);
    {
        juce::Graphics g (text);
        g.fillAll (juce::Colour (0xff808080));
        g.setColour (juce::Colours::black);
        g.drawRect (0, 0, 80, 40, 1);
        g.setFont (juce::Font (StaticTypefaces::getBold()).withHeight (14.0f));
        g.drawText ("Missing", juce::Rectangle<int> (1, 1, 78, 38), juce::Justification::centred, true);
    }

    EXPECT_TRUE (imagesMatch (image, text, { 0, 0.0 }));
}

TEST (PoolHelpers, PoolIdsNameThePoolTables)
{
    EXPECT_EQ (PoolHelpers::getPoolId<juce::AudioSampleBuffer>().toString(), "AudioFilePool");
    EXPECT_EQ (PoolHelpers::getPoolId<juce::Image>().toString(), "ImagePool");
    EXPECT_EQ (PoolHelpers::getPoolId<juce::ValueTree>().toString(), "SampleMapPool");
    // The id follows from the template argument alone. MIDI files are looked up by their shared
    // reference, the type their pool holds, and not by the bare juce::MidiFile.
    EXPECT_EQ (PoolHelpers::getPoolId<SharedFileReference<juce::MidiFile>>().toString(), "MidiFilePool");
}

TEST (ScriptObjectConversion, PropertySetsBecomeItemTreesAndComeBack)
{
    juce::var nested (new juce::DynamicObject());
    nested.getDynamicObject()->setProperty ("depth", 2);

    juce::var object (new juce::DynamicObject());
    object.getDynamicObject()->setProperty ("SampleRate", 48000.0);
    object.getDynamicObject()->setProperty ("Name", "loop");
    object.getDynamicObject()->setProperty ("Inner", nested);
    object.getDynamicObject()->setProperty ("List", juce::Array<juce::var> { 1, "two" });

    auto tree = scriptObjectToValueTree (object, "Item");

    EXPECT_EQ (tree.getType().toString(), "Item");
    // Of the four properties only the two plain values stay properties. "Inner" and "List" become
    // child trees, each with its property's name as type.
    EXPECT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "SampleRate");
    EXPECT_EQ ((int) tree.getChildWithName ("Inner")["depth"], 2);
    EXPECT_EQ (tree.getChildWithName ("List").getNumChildren(), 2);
    // An array has no names for its elements, so each becomes a child that carries the element in
    // "value"; child 1 is the second element.
    EXPECT_EQ (tree.getChildWithName ("List").getChild (1)["value"].toString(), "two");

    // The object exists before the call and is filled by it.
    juce::var back (new juce::DynamicObject());
    valueTreeToScriptObject (back, tree);

    EXPECT_EQ ((double) back["SampleRate"], 48000.0);
    EXPECT_EQ ((int) back["Inner"]["depth"], 2);
    // Stops the test unless the child tree came back as an array; an object in its place would
    // make the index below meaningless.
    ASSERT_TRUE (back["List"].isArray());
    EXPECT_EQ (back["List"][1].toString(), "two");

    // Anything but an object or an array gives an empty tree.
    EXPECT_EQ (scriptObjectToValueTree (juce::var (5), "Item").getNumProperties(), 0);
    EXPECT_EQ (scriptObjectToValueTree (juce::var(), "Item").getNumChildren(), 0);
}

} // namespace kobu::test
