// A real main window, shown and active, with a stand-in tool in a temporary program folder.
#pragma once

#include "frontend/unit1.h"
#include "tests/window/window_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A fresh folder for one test, removed with what it holds.
class TTestFolder {
public:
    TTestFolder();
    TTestFolder(const TTestFolder&) = delete;
    TTestFolder& operator=(const TTestFolder&) = delete;
    ~TTestFolder();

    const std::filesystem::path& Path() const { return FPath; }
    // A name in the folder as the system writes paths, in UTF-8 as the window holds text.
    std::string operator/(const std::string& name) const;

private:
    std::filesystem::path FPath;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The stand-in for the tool in the program folder, with the steps it runs.
    void WriteTool(const std::vector<std::string>& steps) const;
    std::string ToolPath() const { return Dir / ToolFileName(); }
    // The dialog answers with this; no value stands for Cancel.
    void ChooseNext(std::optional<std::string> fileName);

    void ClickGo() const;
    bool WaitForRunEnd() const;
    std::vector<std::string> Lines() const { return Form->Memo1->Lines().ToVector(); }
    // The view shows its lines, once it has caught up with them.
    bool ViewCaughtUp() const;
    std::vector<std::string> Boxes() const;
    // How the last run failed, for a test's message: its record's message and system text.
    std::string RunFailureText() const;

    TTestFolder Dir;
    std::unique_ptr<TForm1> Form;
    std::vector<std::string> DialogFilters;
    std::vector<std::string> DialogFolders;

private:
    std::filesystem::path FOldCurrentDir;
    std::optional<std::string> FNextChoice;
    mutable std::mutex FBoxLock;
    std::vector<std::string> FBoxes;
};

// The pid from the first line "pid N" that the tool printed; 0 when none yet.
long PrintedPid(const std::vector<std::string>& lines);
