#include "MicroscopeView.h"

namespace
{
using MicroscopeFrames = MicroscopeView;
} // namespace

TEST_F (MicroscopeFrames, EachShowingClearsItsFirstFrameThenDrawsTheSceneByItself)
{
    const juce::Colour room (35, 35, 35);
    const juce::Point<int> probes[] = { { width / 2, height / 2 }, { 3, 3 }, { width - 4, height - 4 }, { width / 4, height * 3 / 4 } };
    microscope.setDiscDiameter (300.0f);

    // Hiding ends the context and showing makes a new one: everything is built again.
    for (int showing = 0; showing < 2; ++showing)
    {
        SCOPED_TRACE (showing);
        takeFrames();
        const auto before = microscope.getFramesBegun();
        microscope.setVisible (true);

        // No request from here: the component asks for its second frame itself.
        waitForFrame (before + 2);
        const auto shown = takeFrames();
        ASSERT_GE (shown.size(), 2u);

        for (const auto& probe : probes)
            EXPECT_EQ (shown[0].at (probe), room);

        auto sceneDrawn = false;

        for (const auto& probe : probes)
            sceneDrawn = sceneDrawn || shown[1].at (probe) != room;

        EXPECT_TRUE (sceneDrawn);

        for (const auto& frame : shown)
        {
            EXPECT_EQ (frame.error, (GLenum) juce::gl::GL_NO_ERROR);
            EXPECT_TRUE (frame.allPrograms());
        }

        hide();
    }
}
