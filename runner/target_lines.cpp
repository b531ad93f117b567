/*
 * Puts one delivered line into the list between BeginUpdate and EndUpdate, a pair the catch block
 * keeps balanced when a list call throws.
 */
#include "runner/target_lines.h"

void ApplyLineToTarget(TStrings& target, const std::string& text, TOutputType type,
                       bool lastWasPartial) {
    target.BeginUpdate();
    try {
        // Tested before lastWasPartial, since an emptied list has no last item to replace: the
        // index would be -1.
        if (target.Count() == 0) {
            if (type == otEntireLine)
                target.Add(text);
            else
                target.SetText(text);
        } else if (lastWasPartial) {
            target.Put(target.Count() - 1, text);
        } else {
            target.Add(text);
        }
    } catch (...) {
        target.EndUpdate();
        throw;
    }
    target.EndUpdate();
}
