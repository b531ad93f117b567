/*
 * Joins a window, held in FNative, to the controls inside it. Caption, place and size are read
 * from and written to the window, while the font, the minimum size and the list of controls are
 * kept here. Events come back from the window through KeyDown, DropFiles, Resized and Closed,
 * which pass them to the controls or the handlers. Focus order and stacking both rest on TabStops,
 * so they agree with each other.
 */
#include "platform/toolkit/widgets/form.h"

#include "platform/toolkit/widgets/backend.h"
#include "platform/toolkit/widgets/file_filter.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

TForm::TForm(TComponent* AOwner) : TComponent(AOwner), FNative(CreateNativeForm(*this)) {
    // Passed on here because FFont is declared after FNative and so does not exist yet while the
    // native form is being created.
    FNative->SetFont(FFont);
}

TForm::~TForm() {
    // Components first: their native parts live inside the window.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    // Cleared first so that a close reported while the window is being destroyed no longer reaches
    // the handler.
    FOnClosed = nullptr;
    FNative.reset();
}

std::string TForm::Caption() const {
    return FNative->Caption();
}
void TForm::SetCaption(const std::string& caption) {
    FNative->SetCaption(caption);
}

int TForm::Left() const {
    return FNative->Frame().Left;
}
int TForm::Top() const {
    return FNative->Frame().Top;
}
void TForm::SetLeft(int left) {
    FNative->MoveTo(left, Top());
}
void TForm::SetTop(int top) {
    FNative->MoveTo(Left(), top);
}
int TForm::Width() const {
    return FNative->Frame().Width;
}
int TForm::Height() const {
    return FNative->Frame().Height;
}
int TForm::ClientWidth() const {
    return FNative->ClientSize().Width;
}
int TForm::ClientHeight() const {
    return FNative->ClientSize().Height;
}
void TForm::SetClientWidth(int width) {
    FNative->SetClientSize(std::max(width, FMinClientWidth), ClientHeight());
}
void TForm::SetClientHeight(int height) {
    FNative->SetClientSize(ClientWidth(), std::max(height, FMinClientHeight));
}
void TForm::SetMinClientSize(int width, int height) {
    FMinClientWidth = width;
    FMinClientHeight = height;
    FNative->SetMinClientSize(width, height);
    // Only the short side grows: a client area of 400 by 100 with a minimum of 300 by 200 becomes
    // 400 by 200.
    if (ClientWidth() < width || ClientHeight() < height)
        FNative->SetClientSize(std::max(ClientWidth(), width), std::max(ClientHeight(), height));
}

void TForm::SetFont(const TFont& font) {
    // The new font is in place before the controls hear of it, since a label sizes itself by its
    // form's font.
    FFont = font;
    FNative->SetFont(font);
    for (TControl* control : FControls)
        control->FontChanged();
}

void TForm::Show() {
    FNative->Show();
    if (FocusedControl() == nullptr) SelectNext(nullptr, true);
}

void TForm::Close() {
    FNative->Close();
}

std::vector<TControl*> TForm::TabStops() const {
    std::vector<TControl*> stops;
    std::copy_if(FControls.begin(), FControls.end(), std::back_inserter(stops),
                 [](const TControl* control) { return control->TabStop(); });
    // Stable, so controls with equal TabOrder keep the order in which they were inserted.
    std::stable_sort(stops.begin(), stops.end(), [](const TControl* a, const TControl* b) {
        return a->TabOrder() < b->TabOrder();
    });
    return stops;
}

TControl* TForm::FocusedControl() const {
    for (TControl* control : FControls)
        if (control->Focused()) return control;
    return nullptr;
}

// With stops A, B, C and B current, forward tries C then A, backward A then C. A current that is
// not a stop, nullptr included, starts at the first stop in that direction, and the focus stays
// put when no other stop can take it.
void TForm::SelectNext(TControl* current, bool forward) {
    std::vector<TControl*> stops = TabStops();
    if (!forward) std::reverse(stops.begin(), stops.end());
    auto from = std::find(stops.begin(), stops.end(), current);
    // From the control after the current one round to the one before it.
    std::rotate(stops.begin(), from == stops.end() ? stops.begin() : std::next(from), stops.end());
    for (TControl* control : stops)
        if (control != current && control->CanFocus()) {
            control->SetFocus();
            return;
        }
}

bool TForm::KeyDown(TKey key, TShiftState shift) {
    TControl* focused = FocusedControl();
    // Tab always moves on: no control here takes a tab character.
    if (key == vkTab && !(shift & ssAlt)) {
        SelectNext(focused, !(shift & ssShift));
        return true;
    }
    // Checked after Tab, which works without a focused control and then starts from the first or
    // last stop.
    if (focused == nullptr) return false;
    // Not every system's edit selects all on Ctrl+A.
    if (key == vkA && shift == ssCtrl && focused->SelectAll()) return true;
    return focused->KeyDown(key, shift);
}

bool TForm::AcceptsDrop(const std::vector<std::string>& fileNames) const {
    // With an error code a path that cannot be examined does not throw; it counts as no folder and
    // the filter decides.
    std::error_code ignored;
    return fileNames.size() == 1 && !fileNames.front().empty() &&
           !std::filesystem::is_directory(fileNames.front(), ignored) &&
           MatchesFileFilter(DropFilter, fileNames.front());
}

void TForm::SetProgress(TFormProgress state, int percent) {
    FNative->SetProgress(state, percent);
}

void TForm::RequestAttention() {
    if (!FNative->InFront()) FNative->RequestAttention();
}

bool TForm::DropFiles(const std::vector<std::string>& fileNames) {
    if (!AcceptsDrop(fileNames)) return false;
    if (OnDropFile) OnDropFile(this, fileNames.front());
    return true;
}

void TForm::Resized() {
    const int width = ClientWidth();
    const int height = ClientHeight();
    for (TControl* control : FControls)
        control->ParentResized(width, height);
}

void TForm::Closed() {
    if (FOnClosed) FOnClosed();
}

void TForm::InsertControl(TControl* control) {
    FControls.push_back(control);
    UpdateTabOrder();
}

void TForm::RemoveControl(TControl* control) {
    std::erase(FControls, control);
}

// Controls without a tab stop (a label) lie beneath all others, so that a control over them
// hides them; the tab stops lie in their order, the first on top.
void TForm::UpdateTabOrder() {
    std::vector<TControl*> bottomToTop;
    std::copy_if(FControls.begin(), FControls.end(), std::back_inserter(bottomToTop),
                 [](const TControl* control) { return !control->TabStop(); });
    std::vector<TControl*> stops = TabStops();
    // For a label L and stops A then B the stack is L, B, A, bottom first.
    bottomToTop.insert(bottomToTop.end(), stops.rbegin(), stops.rend());
    FNative->Stack(bottomToTop);
}
