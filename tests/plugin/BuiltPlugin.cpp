/*
 * Locates and loads the built plug-in in a given format, and names parameterised tests after it.
 */
#include "BuiltPlugin.h"

juce::File BuiltPlugin::getPath (HostedPlugin::Format format)
{
    return juce::File (format == HostedPlugin::Format::vst3 ? QVN_VST3_PLUGIN_PATH : QVN_VST2_PLUGIN_PATH);
}

std::unique_ptr<HostedPlugin> BuiltPlugin::load (HostedPlugin::Format format)
{
    juce::String error;
    auto plugin = HostedPlugin::load (format, getPath (format), error);
    // Not fatal, as ASSERT_NE needs a void function: null is still returned, so callers must check
    // for it.
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

std::string BuiltPlugin::formatName (const testing::TestParamInfo<HostedPlugin::Format>& info)
{
    return info.param == HostedPlugin::Format::vst3 ? "VST3" : "VST2";
}
