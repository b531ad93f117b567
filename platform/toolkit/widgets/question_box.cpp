#include "platform/toolkit/widgets/question_box.h"

#include "platform/toolkit/core/application_core.h"
#include "platform/toolkit/widgets/backend.h"

namespace {
TAnswerer& TestAnswerer() {
    static TAnswerer answerer;
    return answerer;
}
} // namespace

void SetTestAnswerer(TAnswerer answerer) {
    TestAnswerer() = std::move(answerer);
}

bool AskYesNo(const std::string& text) {
    const std::string caption = Application().Title();
    return TestAnswerer() ? TestAnswerer()(caption, text) : ShowQuestionBox(caption, text);
}
