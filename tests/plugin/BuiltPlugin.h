#pragma once

#include "HostedPlugin.h"
#include "common/TemporaryHome.h"

#include <gtest/gtest.h>

/** The plug-in built with these tests, loaded through one of its formats. */
namespace BuiltPlugin
{
juce::File getPath (HostedPlugin::Format format);

/** Loads the built plug-in; fails the test when it does not load. */
std::unique_ptr<HostedPlugin> load (HostedPlugin::Format format);

std::string formatName (const testing::TestParamInfo<HostedPlugin::Format>& info);
} // namespace BuiltPlugin

/** A test run against each format build, with HOME in a temporary folder. */
class EachFormat : public testing::TestWithParam<HostedPlugin::Format>
{
protected:
    std::unique_ptr<HostedPlugin> load() { return BuiltPlugin::load (GetParam()); }

    TemporaryHome home;
};
