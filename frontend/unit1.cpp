#include "frontend/unit1.h"

#include "frontend/job_composition.h"
#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/widgets/question_box.h"

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner), ProgramPath(Application().ExeName()) {
    CreateComponents();
}

namespace {
// How many of the view's last lines are searched for the tool's progress line.
constexpr int ProgressLineSearch = 4;
} // namespace

void TForm1::Button1Click(TObject*) {
    OpenDialog1->Filter = InputFilter;
    OpenDialog1->InitialDir = FolderOf(Edit1->Text());
    if (!OpenDialog1->Execute()) return;
    InputChosen(OpenDialog1->FileName);
}

void TForm1::FormDropFile(TObject*, const std::string& FileName) {
    InputChosen(FileName);
}

void TForm1::Edit1Exit(TObject*) {
    TakeTypedInput();
}

void TForm1::TakeTypedInput() {
    if (Edit1->Text() != FChosenInput) InputChosen(Edit1->Text());
}

void TForm1::InputChosen(const std::string& fileName) {
    FChosenInput = fileName;
    Edit1->SetText(fileName);
    const bool repair = IsRepairInput(fileName);
    if (repair) RadioGroup1->SetVisible(false);
    Edit2->SetText(ProposeOutputName(fileName, RadioGroup1->ItemIndex(), true));
    if (repair) return;
    RadioGroup1->SetItemIndex(0);
    RadioGroup1->SetEnabled(true);
    RadioGroup1->SetVisible(true);
}

void TForm1::RadioGroup1Click(TObject*) {
    // Replaces whatever Edit2 holds, a name typed by hand included.
    Edit2->SetText(ProposeOutputName(Edit1->Text(), RadioGroup1->ItemIndex(), false));
}

void TForm1::Button2Click(TObject*) {
    TakeTypedInput();
    // The tool runs in the program's folder; set first, so that a relative name means here
    // what it will mean to the tool.
    SetCurrentDirectoryA(FolderOf(ProgramPath).c_str());
    // The tool replaces its output as cp does; the window asks first.
    const std::string output = Edit2->Text();
    if (WouldReplaceFile(output) &&
        !AskYesNo(output + " already exists.\nDo you want to replace it?"))
        return;
    const TPreparedJob job =
        PrepareJob(Edit1->Text(), output, RadioGroup1->ItemIndex(), ProgramPath);
    Memo1->Lines().Clear();
    Memo1->Lines().Add(job.CommandLine);
    ConsoleRunner1->CommandLine = job.CommandLine;
    ConsoleRunner1->SetTargetLines(&Memo1->Lines());
    ConsoleRunner1->Start();
    FJobState = {JobNameOf(job.Mode), rsStarting, true, 0, std::nullopt};
    ShowJobState(this);
    JobStateTimer->SetEnabled(true);
}

void TForm1::ShowJobState(TObject*) {
    if (FJobState.JobName.empty()) return;
    FJobState.Running = ConsoleRunner1->Running();
    FJobState.RunState = ConsoleRunner1->RunState();
    FJobState.ResultCode = ConsoleRunner1->ResultCode();
    TStrings& lines = Memo1->Lines();
    for (int i = lines.Count() - 1; i >= 0 && i >= lines.Count() - ProgressLineSearch; --i)
        if (auto percent = ProgressOf(lines.Get(i))) {
            FJobState.Percent = percent;
            break;
        }
    // The run's end is shown once, and called to a user who looks elsewhere; the timer then
    // rests until the next "GO".
    if (!FJobState.Running) {
        JobStateTimer->SetEnabled(false);
        RequestAttention();
    }
    const std::string title = JobTitle(FormCaption, FJobState);
    if (title != Caption()) SetCaption(title);
    switch (JobProgressOf(FJobState)) {
    case jpRunning:
        SetProgress(fpNormal, FJobState.Percent.value_or(0));
        break;
    case jpFailed:
        SetProgress(fpError, FJobState.Percent.value_or(100));
        break;
    case jpDone:
    case jpNone:
        SetProgress(fpNone);
        break;
    }
}

void TForm1::Button3Click(TObject*) {
    ConsoleRunner1->Stop();
}
