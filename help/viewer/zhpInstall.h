// The help library's services for the levels below it, installed once at
// start-up by the product's hook installer and removed at its end: the
// interview's help services, the shower of named help topics, the Review
// step's review topics and the list box of the interview's topic search
// (each kept when a test installed its own); and the bookmark record's
// class.
#pragma once

void zhpInstallHelp();
void zhpRemoveHelp();
