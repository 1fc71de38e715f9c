#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

// What the editor's children tell it: meters, the marker list, the inspection page, the
// output meter and the graph's legend.

void QvnCorvantaVmAudioProcessorEditor::meterClicked (GenericMeter*) {}

void QvnCorvantaVmAudioProcessorEditor::meterMenuRequested (const juce::MouseEvent&, GenericMeter*) {}

void QvnCorvantaVmAudioProcessorEditor::markersChanged() {}

void QvnCorvantaVmAudioProcessorEditor::jumpToMarker (int) {}

void QvnCorvantaVmAudioProcessorEditor::closePage() {}

void QvnCorvantaVmAudioProcessorEditor::refreshDiscStatistics() {}

void QvnCorvantaVmAudioProcessorEditor::projectNameChanged (juce::TextEditor& field)
{
    sendCommandValue (GuiControlId::setProjectName, field.getText());
}

void QvnCorvantaVmAudioProcessorEditor::showContextMenu (const juce::MouseEvent&) {}

void QvnCorvantaVmAudioProcessorEditor::levelMeterMenuRequested (LevelMeterComponent*, const juce::MouseEvent&) {}

void QvnCorvantaVmAudioProcessorEditor::legendRightClicked (CVPlotLegend*, const juce::MouseEvent&) {}
