#pragma once

namespace quorpel::winapi {

// Moves from to to, never replacing what is at to: 0, or -1 with errno set, as rename() reports.
int RenameNoReplace(const char* from, const char* to);

} // namespace quorpel::winapi
