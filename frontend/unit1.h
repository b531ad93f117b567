// The main window: pick a RealMedia file, choose what to take out of it (or have a .tmp download
// repaired), and run the tool on it while its output scrolls by.
#pragma once

#include "frontend/job_title.h"
#include "platform/toolkit/core/timer.h"
#include "platform/toolkit/widgets/button.h"
#include "platform/toolkit/widgets/edit.h"
#include "platform/toolkit/widgets/form.h"
#include "platform/toolkit/widgets/label.h"
#include "platform/toolkit/widgets/memo.h"
#include "platform/toolkit/widgets/open_dialog.h"
#include "platform/toolkit/widgets/radio_group.h"
#include "runner/console_runner.h"

#include <cstdint>
#include <string>

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);

    TLabel* Label1;
    TEdit* Edit1;
    TButton* Button1;
    TEdit* Edit2;
    TRadioGroup* RadioGroup1;
    TButton* Button2;
    TMemo* Memo1;
    TButton* Button3;
    TOpenDialog* OpenDialog1;
    TConsoleRunner* ConsoleRunner1;

    void Button1Click(TObject* Sender);
    void RadioGroup1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Edit1Exit(TObject* Sender);
    void FormDropFile(TObject* Sender, const std::string& FileName);

    // What follows choosing a file, by the dialog, by dropping it, by typing it in Edit1 or by
    // naming it to the program: the mode choice, the label and the proposed output follow it.
    void InputChosen(const std::string& fileName);

    static constexpr const char* FormCaption = "Quorpel Gui";
    // What the browse dialog lists and what a drop takes.
    static constexpr const char* InputFilter = "rm or rmvb , tmp|*.rm;*.rmvb;*.tmp";
    static constexpr std::uint32_t JobStateIntervalMs = 250;

    // The running program; the tool is the program named quorpel in the same folder.
    std::string ProgramPath;

    // Shows the job's name and state in the title (and beside the window where the system has a
    // place for progress); runs on a timer, as the runner tells the window nothing itself.
    void ShowJobState(TObject* Sender);

private:
    // Lays out the window and its components, with their settings and handlers.
    void CreateComponents();
    // An input typed in Edit1 is complete once the user leaves the field or presses "GO"; an
    // untouched field stays as it is.
    void TakeTypedInput();

    TTimer* JobStateTimer;
    TJobTitleState FJobState;
    // Edit1's text as last chosen or as the layout set it.
    std::string FChosenInput;
};
