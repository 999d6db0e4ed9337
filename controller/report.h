// The display-adapter report: vesa.exe run through the command interpreter,
// then its whatvesa.txt copied into the log after the commands line.
#pragma once
#include "controller.h"
#include <stdio.h>

enum { AdapterPieceCapacity = 80 };  // pieces of at most 79 characters

// "INTERPRETER /c vesa.exe" for the ComSpec value (NULL or empty: CMD.EXE);
// an interpreter path with blanks is quoted so that no shorter path is
// taken for it. malloc'd; free it.
char* AdapterCommandLine(const char* comspec);

// Writes each piece of the report text (as a text stream reads the file)
// with " %s\n", its line end removed.
void CopyAdapterPieces(FILE* log, const char* text, size_t length);
