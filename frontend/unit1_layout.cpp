// The stored layout of Form1: the window and its controls described as data, from which the form
// builds itself, as the original toolkit builds a form from its stored description.
#include "frontend/unit1.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

enum TControlKind { ckLabel, ckEdit, ckButton, ckRadioGroup, ckMemo };

struct TStoredControl {
    const char* Name;
    TControlKind Kind;
    int Left, Top, Width, Height;
    int TabOrder = -1;     // -1: not a tab stop
    const char* Text = ""; // the caption of a label or button, the text of an edit
    bool Enabled = true;
    TAnchors Anchors = akLeft | akTop;
    void (TForm1::*OnClick)(TObject*) = nullptr;
    void (TForm1::*OnExit)(TObject*) = nullptr;
    // A radio group's.
    std::vector<std::string> Items = {};
    int Columns = 1;
    int ItemIndex = -1;
    // A memo's.
    int MaxLength = 0;
    TScrollStyle ScrollBars = ssNone;
    bool WordWrap = true;
};

const TStoredControl Form1Controls[] = {
    // First, so that the group covers it while the group is shown.
    {.Name = "Label1",
     .Kind = ckLabel,
     .Left = 16,
     .Top = 40,
     .Width = 79,
     .Height = 13,
     .Text = "file will be fixed ! "},
    {.Name = "Edit1",
     .Kind = ckEdit,
     .Left = 4,
     .Top = 8,
     .Width = 453,
     .Height = 21,
     .TabOrder = 0,
     .Text = "file to demux or to fix",
     .OnExit = &TForm1::Edit1Exit},
    {.Name = "Button1",
     .Kind = ckButton,
     .Left = 464,
     .Top = 8,
     .Width = 21,
     .Height = 21,
     .TabOrder = 1,
     .Text = "...",
     .OnClick = &TForm1::Button1Click},
    {.Name = "Edit2",
     .Kind = ckEdit,
     .Left = 4,
     .Top = 76,
     .Width = 477,
     .Height = 21,
     .TabOrder = 2,
     .Text = "output file"},
    {.Name = "RadioGroup1",
     .Kind = ckRadioGroup,
     .Left = 4,
     .Top = 36,
     .Width = 477,
     .Height = 33,
     .TabOrder = 3,
     .Enabled = false,
     .OnClick = &TForm1::RadioGroup1Click,
     .Items = {"demux audio", "demux video"},
     .Columns = 2,
     .ItemIndex = 0},
    {.Name = "Button2",
     .Kind = ckButton,
     .Left = 4,
     .Top = 100,
     .Width = 349,
     .Height = 21,
     .TabOrder = 4,
     .Text = "GO",
     .OnClick = &TForm1::Button2Click},
    {.Name = "Memo1",
     .Kind = ckMemo,
     .Left = 4,
     .Top = 124,
     .Width = 479,
     .Height = 319,
     .TabOrder = 5,
     .Anchors = akLeft | akTop | akRight | akBottom,
     .MaxLength = 3000,
     .ScrollBars = ssBoth,
     .WordWrap = false},
    {.Name = "Button3",
     .Kind = ckButton,
     .Left = 364,
     .Top = 100,
     .Width = 121,
     .Height = 21,
     .TabOrder = 6,
     .Text = "stop",
     .OnClick = &TForm1::Button3Click},
};

constexpr int StoredClientWidth = 489;
constexpr int StoredClientHeight = 448;
// The room the output view keeps at the least: its scroll bars and a few lines between them.
constexpr int ViewMinHeight = 80;

struct TClientSize {
    int Width;
    int Height;
};

// The smallest client area that shows every control whole where it stands: each at its place
// and size with the layout's left margin beyond it, the growing view at its least height.
TClientSize MinimumClientSize() {
    int margin = StoredClientWidth;
    for (const TStoredControl& stored : Form1Controls)
        margin = std::min(margin, stored.Left);
    TClientSize least{0, 0};
    for (const TStoredControl& stored : Form1Controls) {
        least.Width = std::max(least.Width, stored.Left + stored.Width + margin);
        const int bottom = stored.Top + stored.Height;
        least.Height =
            std::max(least.Height, (stored.Anchors & akBottom)
                                       ? stored.Top + ViewMinHeight + StoredClientHeight - bottom
                                       : bottom + margin);
    }
    return least;
}

TControl* CreateControl(TForm1* form, TControlKind kind) {
    switch (kind) {
    case ckLabel:
        return new TLabel(form);
    case ckEdit:
        return new TEdit(form);
    case ckButton:
        return new TButton(form);
    case ckRadioGroup:
        return new TRadioGroup(form);
    case ckMemo:
        return new TMemo(form);
    }
    throw std::logic_error("unknown control kind");
}

// Applied once the control is on the form, so that a label sizes itself in the form's font.
void ApplyKindSettings(TForm1* form, TControl* control, const TStoredControl& stored) {
    auto bound = [form](void (TForm1::*method)(TObject*)) {
        return [form, method](TObject* sender) { (form->*method)(sender); };
    };
    if (auto* label = dynamic_cast<TLabel*>(control)) label->SetCaption(stored.Text);
    if (auto* edit = dynamic_cast<TEdit*>(control)) {
        edit->SetText(stored.Text);
        if (stored.OnExit) edit->OnExit = bound(stored.OnExit);
    }
    if (auto* button = dynamic_cast<TButton*>(control)) {
        button->SetCaption(stored.Text);
        if (stored.OnClick) button->OnClick = bound(stored.OnClick);
    }
    if (auto* group = dynamic_cast<TRadioGroup*>(control)) {
        group->SetColumns(stored.Columns);
        group->SetItems(stored.Items);
        group->SetItemIndex(stored.ItemIndex);
        if (stored.OnClick) group->OnClick = bound(stored.OnClick);
    }
    if (auto* memo = dynamic_cast<TMemo*>(control)) {
        memo->SetMaxLength(stored.MaxLength);
        memo->SetScrollBars(stored.ScrollBars);
        memo->SetWordWrap(stored.WordWrap);
    }
}

// The form's fields are bound to the controls by name, as the stored description names them.
template <typename TKind> TKind* Field(const TForm1& form, const char* name) {
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (form.Components(i)->Name == name)
            if (auto* control = dynamic_cast<TKind*>(form.Components(i))) return control;
    throw std::logic_error(std::string("the stored layout has no ") + name);
}

} // namespace

void TForm1::CreateComponents() {
    Name = "Form1";
    SetCaption(FormCaption);
    SetLeft(214);
    SetTop(131);
    SetClientWidth(StoredClientWidth);
    SetClientHeight(StoredClientHeight);
    SetFont({"MS Sans Serif", -11});
    OnDropFile = [this](TObject* sender, const std::string& fileName) {
        FormDropFile(sender, fileName);
    };
    // A drop takes what the browse dialog would list.
    DropFilter = InputFilter;

    for (const TStoredControl& stored : Form1Controls) {
        TControl* control = CreateControl(this, stored.Kind);
        control->Name = stored.Name;
        control->SetParent(this);
        control->SetBounds(stored.Left, stored.Top, stored.Width, stored.Height);
        control->SetAnchors(stored.Anchors);
        if (stored.TabOrder >= 0) control->SetTabOrder(stored.TabOrder);
        ApplyKindSettings(this, control, stored);
        control->SetEnabled(stored.Enabled);
    }
    const TClientSize least = MinimumClientSize();
    SetMinClientSize(least.Width, least.Height);
    Label1 = Field<TLabel>(*this, "Label1");
    Edit1 = Field<TEdit>(*this, "Edit1");
    Button1 = Field<TButton>(*this, "Button1");
    Edit2 = Field<TEdit>(*this, "Edit2");
    RadioGroup1 = Field<TRadioGroup>(*this, "RadioGroup1");
    Button2 = Field<TButton>(*this, "Button2");
    Memo1 = Field<TMemo>(*this, "Memo1");
    Button3 = Field<TButton>(*this, "Button3");
    FChosenInput = Edit1->Text();

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->Name = "OpenDialog1";

    // The runner's defaults are what this window wants: no echo of input, no time limits, a
    // hidden child in a console of its own, and no line or end events.
    ConsoleRunner1 = new TConsoleRunner(this);
    ConsoleRunner1->Name = "ConsoleRunner1";

    JobStateTimer = new TTimer(this);
    JobStateTimer->SetEnabled(false);
    JobStateTimer->SetInterval(JobStateIntervalMs);
    JobStateTimer->OnTimer = [this](TObject* sender) { ShowJobState(sender); };
}
