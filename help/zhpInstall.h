// The help library's services for the levels below it, installed once at
// start-up by the product's hook installer and removed at its end: the
// interview's help services, the shower of named help topics and the
// Review step's review topics (each kept when a test installed its own).
#pragma once

void zhpInstallHelp();
void zhpRemoveHelp();
