// What the window tests share: the one application object, pumping Qt's event loop until a
// condition holds, temporary folders and checks that children have ended.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

class TApplication;

// Created by the tests' main before any test runs.
TApplication& TestApplication();

// Runs Qt's event loop until done() holds; false after the timeout.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(30));

// True once the process is gone or a zombie that is no longer ours to reap.
bool ProcessEnded(pid_t pid);
// True once this process has no child left, not even one waiting to be reaped.
bool NoChildrenLeft();

// Writes an executable shell script.
void WriteScript(const std::filesystem::path& path, const std::string& body);
