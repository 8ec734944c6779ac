#pragma once

#include "switch/model/Circuit.h"
#include "switch/model/DataDecals.h"
#include "switch/model/DecalHandlers.h"
#include "switch/model/LineLabelTable.h"
#include "switch/model/ModelState.h"
#include "switch/model/SchematicEditor.h"
#include "switch/model/TextMeasurer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvx::app::sw::test {

// Ten pixels per character: balloon and text sizes become easy to predict.
class TenPixelMeasurer : public TextMeasurer {
public:
    int TextWidth(std::string_view line, int) const override { return 10 * CodePointCount(line); }
};

// Starts every test from the process's start state and checks, when the test's
// circuits are gone (the fixture's members die before this base), that no part left
// a use flag or a channel count behind.
class ModelTest : public ::testing::Test {
protected:
    ModelTest() { ResetModelState(); }
    ~ModelTest() override
    {
        auto& table = LineLabelTable::Instance();
        EXPECT_EQ(table.FreeNames(false).size(), 8u) << "an input use flag outlived its part";
        EXPECT_EQ(table.FreeNames(true).size(), 8u) << "an output use flag outlived its part";
        for (int channel = 0; channel < 2; ++channel) {
            EXPECT_EQ(DataOutCount(channel), 0) << "channel " << channel;
            EXPECT_EQ(DataInCount(channel), 0) << "channel " << channel;
        }
        ResetModelState();
    }
};

// Records what a circuit or an editor reports.
class RecordingListener : public SchematicListener {
public:
    void UndoStateChanged() override { ++undoStateChanges; }
    void StatusMessage(const std::string& text) override { statusMessages.push_back(text); }
    void RedrawRequested() override { ++redraws; }
    void DecalRemoving(wxPartDecal&) override { ++removals; }
    void DecalCommand(const std::string& keyword) override { commands.push_back(keyword); }
    void EditDecal(wxPartDecal& part) override { edited.push_back(&part); }

    std::string LastStatus() const { return statusMessages.empty() ? std::string() : statusMessages.back(); }

    int undoStateChanges = 0;
    int redraws = 0;
    int removals = 0;
    std::vector<std::string> statusMessages;
    std::vector<std::string> commands;
    std::vector<wxPartDecal*> edited;
};

} // namespace qvx::app::sw::test
