// What the window tests share: the one application object and pumping Qt's event loop until a
// condition holds; the process checks come from tests/support.
#pragma once

#include "tests/support/processes.h"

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

using testsupport::NoChildrenLeft;
using testsupport::PrintedPid;
using testsupport::ProcessEnded;
using testsupport::WriteScript;
