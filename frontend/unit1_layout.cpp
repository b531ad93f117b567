#include "frontend/unit1.h"

namespace {
// The classic toolkit's bind of a handler to an event.
template <typename TOwnerForm>
auto Handler(TOwnerForm* form, void (TOwnerForm::*method)(TObject*)) {
    return [form, method](TObject* sender) { (form->*method)(sender); };
}
} // namespace

void TForm1::CreateComponents() {
    Name = "Form1";
    SetCaption("Quorpel Gui");
    SetLeft(214);
    SetTop(131);
    SetClientWidth(489);
    SetClientHeight(448);
    SetFont({"MS Sans Serif", -11});
    OnDropFile = [this](TObject* sender, const std::string& fileName) {
        FormDropFile(sender, fileName);
    };

    // First, so that the group covers it while the group is shown.
    Label1 = new TLabel(this);
    Label1->Name = "Label1";
    Label1->SetParent(this);
    Label1->SetBounds(16, 40, 79, 13);
    Label1->SetCaption("file will be fixed ! ");

    Edit1 = new TEdit(this);
    Edit1->Name = "Edit1";
    Edit1->SetParent(this);
    Edit1->SetBounds(4, 8, 453, 21);
    Edit1->SetTabOrder(0);
    Edit1->SetText("file to demux or to fix");

    Button1 = new TButton(this);
    Button1->Name = "Button1";
    Button1->SetParent(this);
    Button1->SetBounds(464, 8, 21, 21);
    Button1->SetTabOrder(1);
    Button1->SetCaption("...");
    Button1->OnClick = Handler(this, &TForm1::Button1Click);

    Edit2 = new TEdit(this);
    Edit2->Name = "Edit2";
    Edit2->SetParent(this);
    Edit2->SetBounds(4, 76, 477, 21);
    Edit2->SetTabOrder(2);
    Edit2->SetText("output file");

    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->Name = "RadioGroup1";
    RadioGroup1->SetParent(this);
    RadioGroup1->SetBounds(4, 36, 477, 33);
    RadioGroup1->SetTabOrder(3);
    RadioGroup1->SetColumns(2);
    RadioGroup1->SetItems({"demux audio", "demux video"});
    RadioGroup1->SetItemIndex(0);
    RadioGroup1->SetEnabled(false);
    RadioGroup1->OnClick = Handler(this, &TForm1::RadioGroup1Click);

    Button2 = new TButton(this);
    Button2->Name = "Button2";
    Button2->SetParent(this);
    Button2->SetBounds(4, 100, 349, 21);
    Button2->SetTabOrder(4);
    Button2->SetCaption("GO");
    Button2->OnClick = Handler(this, &TForm1::Button2Click);

    Memo1 = new TMemo(this);
    Memo1->Name = "Memo1";
    Memo1->SetParent(this);
    Memo1->SetBounds(4, 124, 479, 319);
    Memo1->SetAnchors(akLeft | akTop | akRight | akBottom);
    Memo1->SetTabOrder(5);
    Memo1->SetMaxLength(3000);
    Memo1->SetScrollBars(ssBoth);
    Memo1->SetWordWrap(false);

    Button3 = new TButton(this);
    Button3->Name = "Button3";
    Button3->SetParent(this);
    Button3->SetBounds(364, 100, 121, 21);
    Button3->SetTabOrder(6);
    Button3->SetCaption("stop");
    Button3->OnClick = Handler(this, &TForm1::Button3Click);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Name = "OpenDialog1";

    // The runner's defaults are what this window wants: no echo of input, no time limits, a
    // hidden child in a console of its own, and no line or end events.
    ConsoleRunner1 = new TConsoleRunner(this);
    ConsoleRunner1->Name = "ConsoleRunner1";
}
