#include "EditorRig.h"

#include <gtest/gtest.h>

// Each editor starts on the lathe page with the groove capture on and the response curves
// asked for; the capture stops when the editor goes and starts again with the next one.
TEST (EditorLifecycle, CaptureRunsExactlyWhileAnEditorLivesAndEachOneStartsOnTheLathePage)
{
    EditorRig rig;
    rig.setLiveSpan (0.0, 60.0);
    rig.processor.clearCurveDirty();

    rig.open();
    EXPECT_EQ (rig.processor.getEditorPage(), 0);
    EXPECT_TRUE (rig.processor.isCurveDirty());
    EXPECT_TRUE (rig.captureGrows());

    rig.processor.setEditorPage (2);
    rig.close();
    EXPECT_FALSE (rig.captureGrows());

    // Sides off: the side buttons are there all the same, for the refresh to show or hide.
    rig.processor.sendControl ((int) GuiControlId::deleteSide, 0);
    ASSERT_EQ (rig.processor.getSideCount(), 0);

    auto& reopened = rig.open();
    EXPECT_EQ (rig.processor.getEditorPage(), 0);
    EXPECT_TRUE (rig.captureGrows());
    EXPECT_EQ (reopened.discSideButtons[0].getParentComponent(), &reopened.lathePage);
    EXPECT_EQ (reopened.discSideButtons[1].getParentComponent(), &reopened.lathePage);

    rig.close();
    EXPECT_FALSE (rig.captureGrows());
}
