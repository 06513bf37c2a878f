// The form windows of the return's document: a form view of a form in a
// form frame of the main window, listed with the document's windows. The
// program installs this maker at start-up (ztfSetFormWindowMaker).
#pragma once

class ztfFormWindowMaker;

// The one maker of form windows.
ztfFormWindowMaker& zweGetFormWindowMaker();
