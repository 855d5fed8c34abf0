// The debugger popup of a slider-pack reference: the pack's editor at 600 x 300 showing the
// pack's values, and no popup for a table reference, for a pack that went or without a creator.

#include "../../ScriptTestProcessor.h"

#include "complexdata/SliderPackData.h"
#include "complexdata/Table.h"
#include "scripting/objects/ScriptSliderPackData.h"
#include "scripting/objects/ScriptTableData.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu::test
{

using ScriptingObjects::ScriptSliderPackData;

/** A holder of one slider pack and one table. */
struct PopupTestHolder : public brel::ExternalDataHolder
{
    int getNumDataObjects (DataType t) const override   { return t == DataType::SliderPack || t == DataType::Table ? 1 : 0; }
    Table* getTable (int index) override                { return index == 0 ? table.get() : nullptr; }
    SliderPackData* getSliderPack (int index) override  { return index == 0 ? pack.get() : nullptr; }
    MultiChannelAudioBuffer* getAudioFile (int) override { return nullptr; }
    FilterDataObject* getFilterData (int) override      { return nullptr; }
    SimpleRingBuffer* getDisplayBuffer (int) override   { return nullptr; }
    bool isDataHolderActive() const override            { return true; }

    SliderPackData::Ptr pack { new SliderPackData() };
    juce::ReferenceCountedObjectPtr<Table> table { new SampleLookupTable() };
};

TEST (SliderPackPopup, IsThePacksEditorAt600By300)
{
    ScriptTestProcessor p;
    p.compile ("");
    auto holder = std::make_unique<PopupTestHolder>();
    holder->pack->setNumSliders (4);

    for (int i = 0; i < 4; ++i)
        holder->pack->setValue (i, 0.25f * (float) (i + 1), juce::dontSendNotification);

    juce::ReferenceCountedObjectPtr<ScriptSliderPackData> ref (new ScriptSliderPackData (&p, 0, holder.get()));
    juce::ReferenceCountedObjectPtr<ScriptingObjects::ScriptTableData> table (new ScriptingObjects::ScriptTableData (&p, 0, holder.get()));
    juce::Component requester;
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &requester, &requester, juce::Time(), {}, juce::Time(), 1, false);

    // Without an installed creator there is nothing to show.
    ScriptSliderPackData::setPopupCreator (nullptr);
    EXPECT_EQ (ref->createPopupComponent (click, &requester), nullptr);

    ScriptSliderPackData::installPopupCreator();
    std::unique_ptr<juce::Component> popup (ref->createPopupComponent (click, &requester));
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getWidth(), 600);
    EXPECT_EQ (popup->getHeight(), 300);

    // Rising values: the last column is painted near the top, the first only in its lower part.
    const auto image = paintIntoImage (*popup);
    EXPECT_TRUE (isPaintedIn (image, { 460, 20, 130, 40 }));
    EXPECT_GT (maxBrightness (image, { 460, 20, 130, 40 }), maxBrightness (image, { 10, 20, 130, 40 }));

    EXPECT_TRUE (matchesReferenceImage (image, "slider-pack-popup.png", { 16, 0.01 }));

    EXPECT_EQ (table->createPopupComponent (click, &requester), nullptr);

    popup.reset();
    holder.reset();
    EXPECT_EQ (ref->createPopupComponent (click, &requester), nullptr);
}

} // namespace kobu::test
