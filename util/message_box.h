#pragma once
// The launcher's standard message box: always on top, titled with the application's title
// through the language file, with the text as given (callers translate it). Any thread.

#include "rtl/wide_string.h"

// The application's title ("Tamsel"), set by the program at start.
extern WideString ApplicationTitle;

// Kind 0: information, OK. 1: error, OK. 2: question, OK and Cancel. 3: question, Yes, No and
// Cancel with Cancel focused. 4: question, OK and Cancel with Cancel focused. Returns the
// button pressed (1 OK, 2 Cancel, 6 Yes, 7 No); without a display the neutral answer (OK for
// kinds 0 and 1, else Cancel).
int ShowMessageBox(WideStringView text, int kind);
