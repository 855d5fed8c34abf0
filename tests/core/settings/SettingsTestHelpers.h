#pragma once

// A main controller that is a global setting manager, as the front-end processor is, with a
// root synth chain; and the settings files in the application data folder.

#include "core/settings/GlobalSettingManager.h"
#include "core/settings/KobuSettingsData.h"
#include "core/synth/ModulatorSynthChain.h"
#include "frontend/controller/MainController.h"
#include "resources/handlers/FrontendHandler.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

/** Built as the front end builds itself: controller, root chain, settings data, settings. */
class SettingsController : public MainController,
                           public AudioProcessorDriver
{
public:
    SettingsController()
    {
        root = std::make_unique<ModulatorSynthChain> (this, "Master Chain", 16);
        setMainSynthChain (root.get());

        setSettingsData (std::make_unique<KobuSettings::Data> (this));
        GlobalSettingManager::restoreGlobalSettings (this, false);
    }

    ~SettingsController() override
    {
        setMainSynthChain (nullptr);
        root.reset();
    }

    KobuSettings::Data& data() { return *getSettingsData(); }

    std::unique_ptr<ModulatorSynthChain> root;
};

/** Removes the settings files before and after each test. */
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override       { removeFiles(); }
    void TearDown() override    { removeFiles(); }

    static void removeFiles()
    {
        GlobalSettingManager::getGeneralSettingsFile().deleteFile();
        GlobalSettingManager::getDeviceSettingsFile().deleteFile();
    }

    static void writeGeneral (const juce::String& text)  { GlobalSettingManager::getGeneralSettingsFile().replaceWithText (text); }
    static void writeDevice (const juce::String& text)   { GlobalSettingManager::getDeviceSettingsFile().replaceWithText (text); }
};

} // namespace kobu::test
