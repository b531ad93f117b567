// Small shared chores of the Win32 backend.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

HINSTANCE Instance();
// Registers a window class of this program once.
void RegisterWindowClass(const char* name, WNDPROC procedure, HBRUSH background);
// A hidden window that holds controls until they are given a form.
HWND ParkingWindow();
// A control made in the parking window, a Unicode window: typed characters reach it whole, where
// an ANSI window gets '?' for any the keyboard's code page lacks, whatever the program's code page.
HWND CreateChild(const char* windowClass, DWORD style, DWORD extendedStyle);
std::string WindowText(HWND window);
// The dots per inch of the window's monitor, 96 before it has one.
int DpiOf(HWND window);

} // namespace win32
