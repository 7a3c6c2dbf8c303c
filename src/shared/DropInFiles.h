// The files the drop-in and the loader put or find beside a game, by name.
#pragma once

// The module, loaded from the drop-in's folder and copied there by the loader.
const wchar_t ModuleFileName[] = L"DvarConsole.dll";
// The drop-in's log, made anew beside it at each start; the loader's to remove.
const wchar_t DropInLogFileName[] = L"DvarConsole-drop-in.log";

// The drop-in's names, best first: how surely and how early a game of this kind loads
// each one. A Direct3D 9 game cannot start without d3d9; winmm gives the timer of its
// first frame; dinput8 comes with the input; version only when the game reads a file's
// version, maybe never. Graphics wrappers and post-processing injectors often hold
// d3d9.dll: the install then takes the next name. The build reads this table (one name
// a line, as L"NAME.dll",) for the drop-ins it makes: dropin/CMakeLists.txt.
const wchar_t* const DropInNames[] = {
    L"d3d9.dll",
    L"winmm.dll",
    L"dinput8.dll",
    L"version.dll",
};
const int DropInNameCount = sizeof DropInNames / sizeof DropInNames[0];
