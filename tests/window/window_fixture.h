// A real main window, shown offscreen, with a stand-in tool in a temporary program folder.
#pragma once

#include "frontend/unit1.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The stand-in for the tool: a shell script named quorpel in the program folder.
    void WriteTool(const std::string& body) const;
    std::string ToolPath() const { return (Dir.Path() / "quorpel").string(); }
    // The dialog answers with this; no value stands for Cancel.
    void ChooseNext(std::optional<std::string> fileName);

    void ClickGo() const;
    bool WaitForRunEnd() const;
    std::vector<std::string> Lines() const { return Form->Memo1->Lines().ToVector(); }
    // The text the view shows, once it has caught up with its lines.
    bool ViewCaughtUp() const;
    std::vector<std::string> Boxes() const;

    testsupport::TempDir Dir;
    std::unique_ptr<TForm1> Form;
    std::vector<std::string> DialogFilters;

private:
    std::filesystem::path FOldCurrentDir;
    std::optional<std::string> FNextChoice;
    mutable std::mutex FBoxLock;
    std::vector<std::string> FBoxes;
};
