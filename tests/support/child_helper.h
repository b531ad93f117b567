// What the child helper program (child_helper.cpp) needs of the system it runs on:
// child_helper_linux.cpp and child_helper_windows.cpp.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace testsupport::child {

// Writes all of text to standard output (1) or standard error (2), as far as the stream takes it.
void Write(int stream, std::string_view text);
// Reads what standard input has, up to size bytes; 0 at its end or on an error.
std::size_t Read(char* buffer, std::size_t size);
// Standard input has bytes to read, or has ended: a read would not wait.
bool InputReady();
// Bytes waiting unread in standard input's pipe, and what that pipe holds at most.
std::size_t InputWaiting();
std::size_t InputCapacity();

// The steps only one system has. Runs op, taking its arguments from the script; false when the
// system has no step of that name.
struct Arguments {
    std::function<std::string_view()> Take;
    std::function<long()> TakeNumber;
};
bool SystemStep(std::string_view op, const Arguments& args);

} // namespace testsupport::child
