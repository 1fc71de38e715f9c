#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

// What the inspection page tells the editor; the other children's callbacks live with the
// control states.

void QvnCorvantaVmAudioProcessorEditor::refreshDiscStatistics() {}
