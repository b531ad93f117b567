#include "frontend/unit1.h"

#include "frontend/job_composition.h"
#include "platform/toolkit/core/application_core.h"

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner), ProgramPath(Application().ExeName()) {
    CreateComponents();
}

void TForm1::Button1Click(TObject*) {
    OpenDialog1->Filter = "rm or rmvb , tmp|*.rm;*.rmvb;*.tmp";
    if (!OpenDialog1->Execute()) return;
    InputChosen(OpenDialog1->FileName);
}

void TForm1::FormDropFile(TObject*, const std::string& FileName) {
    InputChosen(FileName);
}

void TForm1::InputChosen(const std::string& fileName) {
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
    Edit2->SetText(ProposeOutputName(Edit1->Text(), RadioGroup1->ItemIndex(), false));
}

void TForm1::Button2Click(TObject*) {
    std::string commandLine =
        PrepareJob(Edit1->Text(), Edit2->Text(), RadioGroup1->ItemIndex(), ProgramPath);
    Memo1->Lines().Clear();
    Memo1->Lines().Add(commandLine);
    // The tool runs in the program's folder.
    SetCurrentDirectoryA(FolderOf(ProgramPath).c_str());
    ConsoleRunner1->CommandLine = commandLine;
    ConsoleRunner1->SetTargetLines(&Memo1->Lines());
    ConsoleRunner1->Start();
}

void TForm1::Button3Click(TObject*) {
    ConsoleRunner1->Stop();
}
