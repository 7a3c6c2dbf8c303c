// The native twin's code page, which a test chooses: 1252 (a Wine prefix's and western
// Windows') until it says otherwise.
#pragma once

// Makes codePage the ANSI code page of what follows: 1252, 1251, 932, 936, 949 or 950.
// Characters are converted as glibc's iconv has that code page, which for these
// characters is Windows' own table.
void UseAnsiCodePage(unsigned codePage);
